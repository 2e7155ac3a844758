#pragma once
// The whole text a command-line tool is given: the named file, or standard input when there is no
// name or it is "-". The failure reads "cannot open 'FILE': why", "cannot read 'FILE': why" or
// "cannot read standard input: why".
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "foundation/core/Result.h"

namespace ludo::tools {

inline bool ReadAll(std::FILE* f, std::string& out) {
    char buf[65536];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
    return !std::ferror(f);
}

inline Result<std::string> ReadInput(const char* path) {
    std::string text;
    if (!path || std::strcmp(path, "-") == 0) {
        if (!ReadAll(stdin, text)) return Fail(std::string("cannot read standard input: ") + std::strerror(errno));
        return text;
    }
    std::FILE* f = std::fopen(path, "rb");
    if (!f) return Fail("cannot open '" + std::string(path) + "': " + std::strerror(errno));
    bool ok = ReadAll(f, text);
    int err = errno;
    std::fclose(f);
    if (!ok) return Fail("cannot read '" + std::string(path) + "': " + std::strerror(err));
    return text;
}

}  // namespace ludo::tools
