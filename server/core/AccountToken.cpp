/*
 * Issues and checks login tokens without storing them: Sign and Verify both get the signature from
 * Mac, so a change to its message invalidates tokens already issued.
 */
#include "server/core/AccountToken.h"

#include "foundation/crypto/Crypto.h"

#include <charconv>

namespace ludo::AccountToken {
namespace {

std::string Mac(std::string_view secret, std::string_view accountId, std::string_view expiry) {
    std::string message;
    message.reserve(accountId.size() + 1 + expiry.size());
    // The newline keeps account "a1" with expiry "2" apart from "a" with "12".
    message.append(accountId).append("\n").append(expiry);
    return HmacSha256::Digest(secret, message);
}

}  // namespace

Check Verify(std::string_view secret, std::string_view accountId, std::string_view token, int64_t nowSeconds) {
    size_t dot = token.find('.');
    // At most 12 characters of expiry, so the parse below cannot overflow int64_t.
    if (secret.empty() || dot == std::string_view::npos || dot == 0 || dot > 12) return Check::Malformed;
    std::string_view expiryText = token.substr(0, dot), macText = token.substr(dot + 1);
    int64_t expiry = 0;
    auto [end, ec] = std::from_chars(expiryText.data(), expiryText.data() + expiryText.size(), expiry);
    if (ec != std::errc() || end != expiryText.data() + expiryText.size() || expiry < 0 ||
        macText.size() != 64)
        return Check::Malformed;
    std::optional<std::string> given = Hex::Decode(macText);
    if (!given) return Check::Malformed;
    // Uses the expiry text as received, so "0100" fails against a signature made for "100".
    std::string expected = Mac(secret, accountId, expiryText);
    if (expected.empty() || !SameBytes(*given, expected)) return Check::BadSignature;
    // Reached only with a matching signature; expiry 100 is already expired at second 100.
    return expiry <= nowSeconds ? Check::Expired : Check::Ok;
}

// Expiry must be 0 or more and at most 12 digits, or Verify answers Malformed.
std::string Sign(std::string_view secret, std::string_view accountId, int64_t expiry) {
    std::string expiryText = std::to_string(expiry);
    std::string mac = Mac(secret, accountId, expiryText);
    if (mac.empty()) return {};
    return expiryText + "." + Hex::Encode(mac);
}

}  // namespace ludo::AccountToken
