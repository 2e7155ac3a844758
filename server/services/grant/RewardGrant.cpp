/*
 * Signs reward grants and checks them after a trip through JSON. Sign and Verify both build their
 * HMAC in Compute, so the two sides agree only while they share its message layout and the secret.
 * FromJson checks kinds and ranges but not the signature, so a parsed grant counts for nothing
 * until Verify returns Ok.
 */
#include "server/services/grant/RewardGrant.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>

#include <array>

namespace ludo {
namespace {

using Mac = std::array<unsigned char, 32>;
constexpr char kHex[] = "0123456789abcdef";

std::string Hex(const unsigned char* p, size_t n) {
    std::string out;
    out.reserve(2 * n);
    for (size_t i = 0; i < n; ++i) {
        out.push_back(kHex[p[i] >> 4]);
        out.push_back(kHex[p[i] & 15]);
    }
    return out;
}

// Accepts lowercase only, matching what Hex writes; -1 marks any other character.
int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// The line breaks keep neighbouring numbers apart: 12 coins and 3 diamonds sign differently from 1
// and 23. Changing this layout invalidates grants already handed out.
bool Compute(std::string_view secret, const RewardGrant& g, Mac& out) {
    std::string message = "ludo-grant\n" + g.id + "\n" + std::to_string(g.account) + "\n" + std::to_string(g.coins) +
                          "\n" + std::to_string(g.diamonds) + "\n" + std::to_string(g.expiry);
    unsigned int len = 0;
    return HMAC(EVP_sha256(), secret.data(), int(secret.size()), reinterpret_cast<const unsigned char*>(message.data()),
                message.size(), out.data(), &len) != nullptr &&
           len == out.size();
}

std::optional<int64_t> Whole(const JObjectPtr& o, std::string_view key, int64_t min, int64_t max) {
    JTokenPtr t = o->Find(key);
    if (!t || !t->IsNumber()) return std::nullopt;
    auto v = t->GetLong();
    // Refuses fractions, since 1.5 equals no whole number; both bounds are inclusive.
    if (!v || static_cast<double>(*v) != t->OptDouble(0) || *v < min || *v > max) return std::nullopt;
    return v;
}

}  // namespace

// Letters are ASCII only. Excluding line breaks also keeps an id from running into the next field
// of the signed message.
bool RewardGrant::IsId(std::string_view id) {
    if (id.size() < 16 || id.size() > 64) return false;
    for (char c : id)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-')) return false;
    return true;
}

// Call it after the other members are set, as a later change breaks the signature. A failed HMAC
// leaves mac empty, which Verify reports as Malformed.
void RewardGrant::Sign(std::string_view secret) {
    Mac m{};
    mac = Compute(secret, *this, m) ? Hex(m.data(), m.size()) : std::string();
}

// Checks form, then signature, then time, so Expired is reported only for a correctly signed
// grant.
RewardGrant::Check RewardGrant::Verify(std::string_view secret, int64_t nowSeconds) const {
    if (!IsId(id) || account <= 0 || coins < 0 || diamonds < 0 || coins > MaxAmount || diamonds > MaxAmount ||
        mac.size() != 64)
        return Check::Malformed;
    Mac given{};
    for (size_t i = 0; i < given.size(); ++i) {
        int hi = HexDigit(mac[2 * i]), lo = HexDigit(mac[2 * i + 1]);
        if (hi < 0 || lo < 0) return Check::Malformed;
        // Two digits make a byte: "a7" gives 10 * 16 + 7 = 167.
        given[i] = static_cast<unsigned char>(hi * 16 + lo);
    }
    Mac expected{};
    if (secret.size() < MinSecretBytes || !Compute(secret, *this, expected)) return Check::BadSignature;
    if (CRYPTO_memcmp(given.data(), expected.data(), given.size()) != 0) return Check::BadSignature;
    // The expiry second itself is too late: an expiry of 1000 passes at 999 and fails at 1000.
    return expiry <= nowSeconds ? Check::Expired : Check::Ok;
}

JObjectPtr RewardGrant::ToJson() const {
    auto o = JObject::New();
    o->Add("id", id);
    o->Add("account", account);
    o->Add("coins", coins);
    o->Add("diamonds", diamonds);
    o->Add("expiry", expiry);
    o->Add("mac", mac);
    return o;
}

std::optional<RewardGrant> RewardGrant::FromJson(const JTokenPtr& token) {
    if (!token || !token->IsObject()) return std::nullopt;
    JObjectPtr o = token->AsObject();
    JTokenPtr id = o->Find("id"), mac = o->Find("mac");
    if (!id || !id->IsString() || !IsId(id->AsString()) || !mac || !mac->IsString() || mac->AsString().size() != 64)
        return std::nullopt;
    auto account = Whole(o, "account", 1, INT64_MAX);
    auto coins = Whole(o, "coins", 0, MaxAmount);
    auto diamonds = Whole(o, "diamonds", 0, MaxAmount);
    auto expiry = Whole(o, "expiry", 0, INT64_MAX / 2);
    if (!account || !coins || !diamonds || !expiry) return std::nullopt;
    // The values follow the declaration order of the struct's members; reordering those would mix
    // up the amounts.
    return RewardGrant{id->AsString(), *account, *coins, *diamonds, *expiry, mac->AsString()};
}

std::string RewardGrant::NewSecret() {
    unsigned char bytes[32];
    if (RAND_bytes(bytes, sizeof bytes) != 1) return {};
    return Hex(bytes, sizeof bytes);
}

const std::string& RewardGrant::ProcessSecret() {
    // Initialized once even when threads race for it; an empty result from a failed generator also
    // stays for the life of the process.
    static const std::string secret = NewSecret();
    return secret;
}

}  // namespace ludo
