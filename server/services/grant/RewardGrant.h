#pragma once
// Coins and diamonds the service platform owes an account (a redeem code, a paid order), signed with a
// secret it shares with the game server. The client carries the grant from one to the other; it cannot
// change a member without breaking the signature, and the game server credits each grant id once.
//
//     RewardGrant g{"3f9c...", 42, 500, 20, now + RewardGrant::Lifetime};
//     g.Sign(secret);                                   // service platform
//     auto got = RewardGrant::FromJson(g.ToJson());     // game server, from the client's request
//     got->Verify(secret, now) == RewardGrant::Check::Ok
#include "foundation/json/Json.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace ludo {

struct RewardGrant {
    std::string id;         // unique over all grants: 16 to 64 letters, digits or '-'
    int64_t account = 0;    // the game server's account id
    int64_t coins = 0;
    int64_t diamonds = 0;
    int64_t expiry = 0;     // Unix seconds
    std::string mac;        // 64 lowercase hex digits

    static constexpr size_t MinSecretBytes = 16;
    static constexpr int64_t Lifetime = 86400;  // seconds a handed-out grant stays good
    static constexpr int64_t MaxAmount = 1'000'000'000;

    enum class Check { Ok, Malformed, BadSignature, Expired };

    // HMAC-SHA256 over "ludo-grant\n<id>\n<account>\n<coins>\n<diamonds>\n<expiry>".
    void Sign(std::string_view secret);
    // Compares the signature in constant time; a secret shorter than MinSecretBytes verifies nothing.
    Check Verify(std::string_view secret, int64_t nowSeconds) const;

    JObjectPtr ToJson() const;
    // Nothing when a member is missing, of the wrong kind or out of range.
    static std::optional<RewardGrant> FromJson(const JTokenPtr& token);
    static bool IsId(std::string_view id);
    // 32 random bytes from OpenSSL's generator as 64 hex digits; empty when the generator fails.
    static std::string NewSecret();
    // One secret for the whole process, made on first use: for a program that runs both servers inside
    // itself and hands each the same one. Empty when the generator failed (grants are then refused).
    static const std::string& ProcessSecret();
};

}  // namespace ludo
