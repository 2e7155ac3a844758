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
#include "tools/common/ReadInput.h"

namespace {

constexpr const char* kUsage = "usage: ludo-json [--pretty] [FILE]\n";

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

    ludo::Result<std::string> input = ludo::tools::ReadInput(path);
    if (!input) {
        std::fprintf(stderr, "ludo-json: %s\n", input.Error().c_str());
        return 1;
    }
    const std::string& text = *input;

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
