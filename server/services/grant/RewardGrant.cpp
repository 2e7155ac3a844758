#include "server/services/grant/RewardGrant.h"

#include "foundation/crypto/Crypto.h"

#include <openssl/rand.h>

namespace ludo {
namespace {

std::string Mac(std::string_view secret, const RewardGrant& g) {
    std::string message = "ludo-grant\n" + g.id + "\n" + std::to_string(g.account) + "\n" + std::to_string(g.coins) +
                          "\n" + std::to_string(g.diamonds) + "\n" + std::to_string(g.expiry);
    return HmacSha256::Digest(secret, message);
}

std::optional<int64_t> Whole(const JObjectPtr& o, std::string_view key, int64_t min, int64_t max) {
    JTokenPtr t = o->Find(key);
    if (!t || !t->IsNumber()) return std::nullopt;
    auto v = t->GetLong();
    if (!v || static_cast<double>(*v) != t->OptDouble(0) || *v < min || *v > max) return std::nullopt;
    return v;
}

}  // namespace

bool RewardGrant::IsId(std::string_view id) {
    if (id.size() < 16 || id.size() > 64) return false;
    for (char c : id)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-')) return false;
    return true;
}

void RewardGrant::Sign(std::string_view secret) {
    mac = Hex::Encode(Mac(secret, *this));
}

RewardGrant::Check RewardGrant::Verify(std::string_view secret, int64_t nowSeconds) const {
    if (!IsId(id) || account <= 0 || coins < 0 || diamonds < 0 || coins > MaxAmount || diamonds > MaxAmount ||
        mac.size() != 64)
        return Check::Malformed;
    std::optional<std::string> given = Hex::Decode(mac);
    if (!given) return Check::Malformed;
    if (secret.size() < MinSecretBytes) return Check::BadSignature;
    std::string expected = Mac(secret, *this);
    if (expected.empty() || !SameBytes(*given, expected)) return Check::BadSignature;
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
    return RewardGrant{id->AsString(), *account, *coins, *diamonds, *expiry, mac->AsString()};
}

std::string RewardGrant::NewSecret() {
    unsigned char bytes[32];
    if (RAND_bytes(bytes, sizeof bytes) != 1) return {};
    return Hex::Encode(std::string_view(reinterpret_cast<const char*>(bytes), sizeof bytes));
}

const std::string& RewardGrant::ProcessSecret() {
    static const std::string secret = NewSecret();
    return secret;
}

}  // namespace ludo
