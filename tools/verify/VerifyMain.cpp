// ludo-verify [FILE] | --vectors: checks a finished table's dice record (FILE, or standard input)
// against its revealed seed, or recomputes the known vectors of the draw. Exit codes: 0 verified,
// 1 a roll or the seed does not check out, or the record is unreadable or malformed, 2 usage error.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "foundation/json/Json.h"
#include "online/fair/FairDice.h"

namespace {

constexpr const char* kUsage = "usage: ludo-verify [FILE] | --vectors\n";

bool ReadAll(std::FILE* f, std::string& out) {
    char buf[65536];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
    return !std::ferror(f);
}

}  // namespace

int main(int argc, char** argv) {
    using namespace ludo;
    bool vectors = false;
    const char* path = nullptr;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--vectors") {
            vectors = true;
        } else if (arg == "--help" || arg == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        } else if (arg.size() > 1 && arg[0] == '-') {
            std::fprintf(stderr, "ludo-verify: unknown option '%s'\n%s", arg.c_str(), kUsage);
            return 2;
        } else if (path) {
            std::fprintf(stderr, "ludo-verify: only one file may be given\n%s", kUsage);
            return 2;
        } else {
            path = argv[i];
        }
    }
    if (vectors) {
        if (path) {
            std::fprintf(stderr, "ludo-verify: --vectors takes no file\n%s", kUsage);
            return 2;
        }
        std::string fault = FairDice::CheckKnownVectors();
        if (!fault.empty()) {
            std::printf("FAILED: %s\n", fault.c_str());
            return 1;
        }
        std::printf("vectors verified: %zu\n", FairDice::KnownVectors().size());
        return 0;
    }

    std::string text;
    if (path && std::strcmp(path, "-") != 0) {
        std::FILE* f = std::fopen(path, "rb");
        if (!f) {
            std::fprintf(stderr, "ludo-verify: cannot open '%s': %s\n", path, std::strerror(errno));
            return 1;
        }
        bool ok = ReadAll(f, text);
        int err = errno;
        std::fclose(f);
        if (!ok) {
            std::fprintf(stderr, "ludo-verify: cannot read '%s': %s\n", path, std::strerror(err));
            return 1;
        }
    } else if (!ReadAll(stdin, text)) {
        std::fprintf(stderr, "ludo-verify: cannot read standard input\n");
        return 1;
    }

    JTokenPtr json;
    try {
        json = JToken::Parse(text);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "ludo-verify: %s\n", e.what());
        return 1;
    }
    auto record = FairDice::RecordFromJson(json);
    if (!record) {
        std::fprintf(stderr, "ludo-verify: %s\n", record.Error().c_str());
        return 1;
    }
    FairDice::Check check = FairDice::Verify(*record);
    if (!check.ok) {
        if (check.failedRoll > 0)
            std::printf("FAILED: table %s roll %lld: %s\n", record->table.c_str(), (long long)check.failedRoll,
                        check.why.c_str());
        else
            std::printf("FAILED: table %s: %s\n", record->table.c_str(), check.why.c_str());
        return 1;
    }
    std::printf("verified: table %s, %zu rolls\n", record->table.c_str(), record->rolls.size());
    return 0;
}
