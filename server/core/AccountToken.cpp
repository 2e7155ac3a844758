#include "server/core/AccountToken.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <array>
#include <charconv>

namespace ludo::AccountToken {
namespace {

using Mac = std::array<unsigned char, 32>;

bool Compute(std::string_view secret, std::string_view accountId, std::string_view expiry, Mac& out) {
    std::string message;
    message.reserve(accountId.size() + 1 + expiry.size());
    message.append(accountId).append("\n").append(expiry);
    unsigned int len = 0;
    return HMAC(EVP_sha256(), secret.data(), int(secret.size()), reinterpret_cast<const unsigned char*>(message.data()),
                message.size(), out.data(), &len) != nullptr &&
           len == out.size();
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

}  // namespace

Check Verify(std::string_view secret, std::string_view accountId, std::string_view token, int64_t nowSeconds) {
    size_t dot = token.find('.');
    if (secret.empty() || dot == std::string_view::npos || dot == 0 || dot > 12) return Check::Malformed;
    std::string_view expiryText = token.substr(0, dot), macText = token.substr(dot + 1);
    int64_t expiry = 0;
    auto [end, ec] = std::from_chars(expiryText.data(), expiryText.data() + expiryText.size(), expiry);
    if (ec != std::errc() || end != expiryText.data() + expiryText.size() || expiry < 0 ||
        macText.size() != 64)
        return Check::Malformed;
    Mac given{};
    for (size_t i = 0; i < given.size(); ++i) {
        int hi = HexDigit(macText[2 * i]), lo = HexDigit(macText[2 * i + 1]);
        if (hi < 0 || lo < 0) return Check::Malformed;
        given[i] = static_cast<unsigned char>(hi * 16 + lo);
    }
    Mac expected{};
    if (!Compute(secret, accountId, expiryText, expected)) return Check::BadSignature;
    if (CRYPTO_memcmp(given.data(), expected.data(), given.size()) != 0) return Check::BadSignature;
    return expiry <= nowSeconds ? Check::Expired : Check::Ok;
}

std::string Sign(std::string_view secret, std::string_view accountId, int64_t expiry) {
    std::string expiryText = std::to_string(expiry);
    Mac mac{};
    if (!Compute(secret, accountId, expiryText, mac)) return {};
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out = expiryText + ".";
    for (unsigned char b : mac) {
        out.push_back(kHex[b >> 4]);
        out.push_back(kHex[b & 15]);
    }
    return out;
}

}  // namespace ludo::AccountToken
