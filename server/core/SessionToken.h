#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "server/core/Storage.h"

namespace ludo {

// Session tokens: 128 random bits from the system's cryptographic generator, handed to the client as
// 32 hex digits. Only their SHA-256 hash is stored; the token itself is never logged or kept.
namespace SessionToken {
// Empty when the generator fails (the login is then refused).
std::string New();
TokenHash Hash(std::string_view token);
// A token has the exact shape New() produces; anything else is refused before any lookup.
bool WellFormed(std::string_view token);
// Uniform in [0, bound) from the same generator, for other numbers that grant access (room numbers);
// nothing when the generator fails.
std::optional<int> RandomBelow(int bound);
}  // namespace SessionToken

}  // namespace ludo
