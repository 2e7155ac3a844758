// ludo-json [--pretty] [FILE]: reads one JSON text (FILE, or standard input) into a token tree and
// prints it compactly (or TAB-indented) followed by a line feed. Exit codes: 0 done, 1 bad input or
// unreadable file, 2 usage error.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <iostream>
#include <iterator>
#include <string>

#include "foundation/json/Json.h"

namespace {

constexpr const char* kUsage = "usage: ludo-json [--pretty] [FILE]\n";

bool ReadAll(std::FILE* f, std::string& out) {
    char buf[65536];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
    return !std::ferror(f);
}

}  // namespace

int main(int argc, char** argv) {
    bool pretty = false;
    const char* path = nullptr;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--pretty") {
            pretty = true;
        } else if (arg == "--help" || arg == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        } else if (arg.size() > 1 && arg[0] == '-') {
            std::fprintf(stderr, "ludo-json: unknown option '%s'\n%s", arg.c_str(), kUsage);
            return 2;
        } else if (path) {
            std::fprintf(stderr, "ludo-json: only one file may be given\n%s", kUsage);
            return 2;
        } else {
            path = argv[i];
        }
    }

    std::string text;
    if (path && std::strcmp(path, "-") != 0) {
        std::FILE* f = std::fopen(path, "rb");
        if (!f) {
            std::fprintf(stderr, "ludo-json: cannot open '%s': %s\n", path, std::strerror(errno));
            return 1;
        }
        bool ok = ReadAll(f, text);
        int err = errno;
        std::fclose(f);
        if (!ok) {
            std::fprintf(stderr, "ludo-json: cannot read '%s': %s\n", path, std::strerror(err));
            return 1;
        }
    } else if (!ReadAll(stdin, text)) {
        std::fprintf(stderr, "ludo-json: cannot read standard input: %s\n", std::strerror(errno));
        return 1;
    }

    try {
        ludo::JsonReader reader(text);
        if (!reader.Read()) return 0;  // no token at all
        ludo::JTokenPtr tree = ludo::JToken::ParseToken(reader);
        if (reader.Read()) throw ludo::JsonException("Unexpected text after the JSON value");
        ludo::JsonWriter writer;
        writer.PrettyPrint = pretty;
        // A scalar is not a whole text for the writer; written as a value it gets its literal.
        writer.Validate = tree->IsObject() || tree->IsArray();
        tree->Write(writer);
        std::string out = writer.TakeText();
        out += '\n';
        std::fwrite(out.data(), 1, out.size(), stdout);
        if (std::fflush(stdout) != 0) {
            std::fprintf(stderr, "ludo-json: cannot write output: %s\n", std::strerror(errno));
            return 1;
        }
    } catch (const ludo::JsonException& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "ludo-json: %s\n", e.what());
        return 1;
    }
    return 0;
}
