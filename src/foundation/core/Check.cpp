/*
 * Logs the broken invariant with its source position as an error, then aborts without unwinding,
 * so no destructors run.
 */
#include "foundation/core/Check.h"

#include <cstdlib>
#include <string>

#include "foundation/log/Log.h"

namespace ludo {

void CheckFailed(std::string_view what, const char* file, int line) {
    Log::Error("invariant broken at " + std::string(file) + ":" + std::to_string(line) + ": " + std::string(what));
    std::abort();
}

}  // namespace ludo
