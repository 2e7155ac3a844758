#pragma once
#include <string_view>

namespace ludo {

// Invariants that hold whatever the input: broken, the program cannot go on safely, so it logs
// where and stops, in release builds too. Input from outside (files, peers, players) is never an
// invariant: it gets a Result.
[[noreturn]] void CheckFailed(std::string_view what, const char* file, int line);

}  // namespace ludo

#define LUDO_CHECK(cond, what) \
    do { \
        if (!(cond)) [[unlikely]] ::ludo::CheckFailed((what), __FILE__, __LINE__); \
    } while (0)
