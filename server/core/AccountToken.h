#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace ludo {

// The proof an account login carries until accounts are checked with the provider itself: the trusted
// provider signs "<account id>\n<expiry>" with the secret it shares with this server, and the client
// passes on the token "<expiry>.<mac>" (expiry in Unix seconds, mac the 64 lowercase hex digits of
// HMAC-SHA256). Anything else, or an expired token, logs nobody in.
//
//   std::string t = AccountToken::Sign(secret, "open-1", now + 3600);
//   AccountToken::Verify(secret, "open-1", t, now) == AccountToken::Check::Ok
namespace AccountToken {

enum class Check { Ok, Malformed, BadSignature, Expired };

// Compares the signature in constant time.
Check Verify(std::string_view secret, std::string_view accountId, std::string_view token, int64_t nowSeconds);
std::string Sign(std::string_view secret, std::string_view accountId, int64_t expiry);

}  // namespace AccountToken
}  // namespace ludo
