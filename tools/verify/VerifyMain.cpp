// ludo-verify [FILE] | --vectors: checks a finished table's dice record (FILE, or standard input)
// against its revealed seed, or recomputes the known vectors of the draw. Exit codes: 0 verified,
// 1 a roll or the seed does not check out, or the record is unreadable or malformed, 2 usage error.
#include <cstdio>
#include <string>

#include "foundation/json/Json.h"
#include "online/fair/FairDice.h"
#include "tools/common/ReadInput.h"

namespace {

constexpr const char* kUsage = "usage: ludo-verify [FILE] | --vectors\n";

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
            // A lone "-" also lands here, as it is too short to be an option, and ReadInput takes
            // it as standard input just like no name. The pointer comes from argv because arg is
            // gone after this pass.
            path = argv[i];
        }
    }
    if (vectors) {
        // Tested after the loop, so the file is refused whether it stands before or after
        // --vectors. This mode returns before ReadInput and so does not wait for input.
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

    ludo::Result<std::string> input = ludo::tools::ReadInput(path);
    if (!input) {
        std::fprintf(stderr, "ludo-verify: %s\n", input.Error().c_str());
        return 1;
    }
    const std::string& text = *input;

    JTokenPtr json;
    // Parsing reports bad JSON by throwing, while the steps around it return a Result; both ways
    // end in exit code 1.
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
        // A positive failedRoll names the roll that failed; otherwise the message speaks of the
        // table as a whole. This verdict goes to standard output, unlike the messages about
        // unreadable or malformed input, which go to standard error.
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
