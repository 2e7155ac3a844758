/*
 * Turns random bytes into hex tokens and hashes the hex text itself, not the bytes behind it, so a
 * token the client sends back can be hashed as it arrives.
 */
#include "server/core/SessionToken.h"

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <cstdint>

namespace ludo::SessionToken {

std::string New() {
    unsigned char bytes[16];
    if (RAND_bytes(bytes, sizeof bytes) != 1) return {};
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    out.reserve(32);
    for (unsigned char b : bytes) {
        // High half first: byte 0x3f becomes "3f".
        out.push_back(kHex[b >> 4]);
        out.push_back(kHex[b & 15]);
    }
    return out;
}

TokenHash Hash(std::string_view token) {
    TokenHash h{};
    unsigned int len = 0;
    EVP_Digest(token.data(), token.size(), h.data(), &len, EVP_sha256(), nullptr);
    return h;
}

bool WellFormed(std::string_view token) {
    if (token.size() != 32) return false;
    for (char c : token)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    return true;
}

std::optional<int> RandomBelow(int bound) {
    if (bound <= 0) return std::nullopt;
    // Draws past the largest multiple of bound are taken again, so every value is equally likely.
    const uint32_t limit = UINT32_MAX - UINT32_MAX % uint32_t(bound);
    // With bound 10, limit is 4294967290: the six draws from there to 4294967295 are thrown away,
    // and the largest one kept, 4294967289, gives 9.
    for (;;) {
        uint32_t v = 0;
        if (RAND_bytes(reinterpret_cast<unsigned char*>(&v), sizeof v) != 1) return std::nullopt;
        if (v < limit) return int(v % uint32_t(bound));
    }
}

}  // namespace ludo::SessionToken
