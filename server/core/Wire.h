#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "foundation/json/Json.h"

namespace ludo {

// The envelopes the server writes, as one JSON text each, members in the order clients write them.
namespace Wire {
std::string Push(std::string_view action, const JObjectPtr& param);
// A success; `result` may be empty (no "P"); `extra` becomes "EX" when given.
std::string Ok(int32_t id, const JTokenPtr& result, const JObjectPtr& extra = nullptr);
// A failure with its text and, when given, the machine-readable detail "EX".
std::string Fail(int32_t id, std::string_view error, const JObjectPtr& extra = nullptr);
std::string Ping(int64_t ms);
std::string Pong(const JTokenPtr& probe);
std::string Kill(std::string_view reason);
}  // namespace Wire

}  // namespace ludo
