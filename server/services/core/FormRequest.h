#pragma once
// One "/api" call as it arrives: an urlencoded form with the action "A" and its JSON text "P".
//
//     auto req = ParseApiForm("A=Client.Alive&P=%7B%7D");   // req->A == "Client.Alive"
//     auto bad = ParseApiForm("A=alive");                   // failed; bad.Error() says why
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "foundation/core/Result.h"

namespace ludo::services {

inline constexpr size_t MaxBodyBytes = 256 * 1024;
inline constexpr size_t MaxActionBytes = 64;

struct ApiRequest {
    std::string A;
    std::string P;
};

// Percent-decoding with '+' as a space; nothing for a broken escape.
std::optional<std::string> FormDecode(std::string_view text);

// Needs exactly one "A" of the form Module.Method (letters and digits) and at most one "P"
// (default "{}"); other fields are ignored. Bodies over MaxBodyBytes are refused.
Result<ApiRequest> ParseApiForm(std::string_view body);

}  // namespace ludo::services
