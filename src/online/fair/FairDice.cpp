/*
 * Draws dice faces that can be recomputed from a revealed seed, and checks a finished record the
 * same way. A Drawer joins table id, roll number and client seeds into one text, HmacKey hashes
 * that text under the secret seed, and Pick reduces the hash to an index into the face table.
 * Verify sends the rolls of a Record through this same path, so a change to the text, the hash or
 * the index rule makes older records fail. A draw does not depend on earlier rolls, so rolls can
 * be computed in any order and with gaps.
 */
#include "online/fair/FairDice.h"

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <cstring>

#include "foundation/crypto/Crypto.h"
#include "game/rules/Rules.h"

namespace ludo::FairDice {
namespace {

constexpr size_t kBlock = 64;  // SHA-256 block size, the HMAC pad length

// Gives -1 for a character that is not a hex digit; ParseSeed and IsClientSeed test for a negative
// result.
int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

struct MdCtxFree {
    void operator()(EVP_MD_CTX* c) const { EVP_MD_CTX_free(c); }
};
using MdCtx = std::unique_ptr<EVP_MD_CTX, MdCtxFree>;

uint32_t Word(const unsigned char* p) {
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}

// The first qualifying word of one HMAC, or nothing when all eight are past the limit.
std::optional<uint32_t> Pick(const unsigned char (&mac)[32], uint32_t n) {
    // The limit is the largest multiple of n that fits in 2^32, so every remainder is equally
    // likely below it. For n = 6, 2^32 mod 6 is 4 and the limit is 4294967292; the top four words
    // are refused, as they would favour indexes 0 to 3. When n divides 2^32 the limit is 2^32
    // itself, which needs the 64-bit type.
    const uint64_t limit = (uint64_t{1} << 32) - ((uint64_t{1} << 32) % n);
    for (int i = 0; i < 8; ++i) {
        uint32_t w = Word(mac + 4 * i);
        if (w < limit) return w % n;
    }
    return std::nullopt;
}

}  // namespace

std::span<const int> Faces(int cheat) { return Rules::CheatDices(cheat); }

bool IsCheat(int cheat) { return cheat >= 0 && cheat <= 3; }

std::optional<Seed> NewSeed() {
    Seed s{};
    // RAND_bytes reports success only with 1. Any other result must not let the zero-filled seed
    // out as if it were random.
    if (RAND_bytes(s.data(), int(s.size())) != 1) return std::nullopt;
    return s;
}

std::string Hex(std::span<const unsigned char> bytes) {
    return ludo::Hex::Encode(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

std::optional<Seed> ParseSeed(std::string_view hex) {
    Seed s{};
    // With the length fixed at 64 here, the index 2 * i + 1 below stays inside the text.
    if (hex.size() != s.size() * 2) return std::nullopt;
    for (size_t i = 0; i < s.size(); ++i) {
        int hi = HexDigit(hex[2 * i]), lo = HexDigit(hex[2 * i + 1]);
        if (hi < 0 || lo < 0) return std::nullopt;
        // Two digits make one byte, the high one first: "7f" gives 7 * 16 + 15 = 127.
        s[i] = static_cast<unsigned char>(hi * 16 + lo);
    }
    return s;
}

std::string Commit(const Seed& seed) {
    unsigned char digest[32];
    unsigned int len = 0;
    // The raw 32 bytes are hashed, not their hex text; hashing the text would give a different
    // commitment. A failed digest yields an empty string.
    if (EVP_Digest(seed.data(), seed.size(), digest, &len, EVP_sha256(), nullptr) != 1) return {};
    return Hex(digest);
}

// Drawer uses the digits as text and does not decode them, so an odd count such as 17 is accepted.
// Allowing hex digits only also keeps ':' and ',' out of a seed, where they would blur the borders
// between the parts of the drawn text.
bool IsClientSeed(std::string_view text) {
    if (text.size() < MinClientSeed || text.size() > MaxClientSeed) return false;
    for (char c : text)
        if (HexDigit(c) < 0) return false;
    return true;
}

// Changes only A to F and leaves other characters alone, so it does not validate. Verify also uses
// it to compare commitments regardless of case.
std::string NormalClientSeed(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'F') c = char(c - 'A' + 'a');
    return out;
}

std::string NewClientSeed() {
    // 16 bytes become 32 digits, which lies within the 16 to 64 that IsClientSeed accepts.
    unsigned char bytes[16];
    if (RAND_bytes(bytes, sizeof bytes) != 1) return {};
    return Hex(bytes);
}

// HMAC (RFC 2104) with the key's inner and outer pads hashed once: each draw copies the two prepared
// states instead of hashing the pads again.
class HmacKey {
public:
    explicit HmacKey(const Seed& seed) {
        unsigned char ipad[kBlock], opad[kBlock];
        // The 32-byte seed is shorter than the 64-byte block, so HMAC extends it with zeros. XOR
        // with zero changes nothing, which is why the pads are filled whole and only their first
        // 32 bytes are altered below.
        std::memset(ipad, 0x36, kBlock);
        std::memset(opad, 0x5c, kBlock);
        for (size_t i = 0; i < seed.size(); ++i) {
            ipad[i] ^= seed[i];
            opad[i] ^= seed[i];
        }
        // The null tests come first, so a context that could not be allocated is not passed to
        // OpenSSL. One failed step leaves ok_ false, and every later Mac then returns false.
        ok_ = inner_ && outer_ && work_ && EVP_DigestInit_ex(inner_.get(), EVP_sha256(), nullptr) == 1 &&
             EVP_DigestUpdate(inner_.get(), ipad, kBlock) == 1 &&
             EVP_DigestInit_ex(outer_.get(), EVP_sha256(), nullptr) == 1 &&
             EVP_DigestUpdate(outer_.get(), opad, kBlock) == 1;
    }

    // Computes the inner hash over pad and message, then the outer hash over pad and inner digest;
    // `out` holds the inner digest in between. The copies leave inner_ and outer_ ready for the
    // next call. Although const, it overwrites the shared work_ context, so one HmacKey must not
    // be used by two threads at once.
    bool Mac(std::string_view message, unsigned char (&out)[32]) const {
        unsigned int len = 0;
        return ok_ && EVP_MD_CTX_copy_ex(work_.get(), inner_.get()) == 1 &&
               EVP_DigestUpdate(work_.get(), message.data(), message.size()) == 1 &&
               EVP_DigestFinal_ex(work_.get(), out, &len) == 1 && EVP_MD_CTX_copy_ex(work_.get(), outer_.get()) == 1 &&
               EVP_DigestUpdate(work_.get(), out, 32) == 1 && EVP_DigestFinal_ex(work_.get(), out, &len) == 1;
    }

    // Alters `message` by adding the retry suffix, so callers pass a string of their own.
    uint32_t Index(std::string& message, uint32_t n) const {
        const size_t base = message.size();
        for (uint64_t k = 0;; ++k) {
            if (k > 0) {
                // Cutting back to the base length makes the second retry end in ":2" rather than
                // ":1:2".
                message.resize(base);
                message.append(":").append(std::to_string(k));
            }
            unsigned char mac[32];
            // Without a working hash there is no fair face; 0 makes the failure visible to every check.
            if (!Mac(message, mac)) return 0;
            if (auto i = Pick(mac, n)) return *i;
        }
    }

private:
    MdCtx inner_{EVP_MD_CTX_new()}, outer_{EVP_MD_CTX_new()}, work_{EVP_MD_CTX_new()};
    bool ok_ = false;
};

uint32_t DrawIndex(const Seed& seed, std::string_view message, uint32_t n) {
    // Pick takes a remainder by n, so zero has to be turned away before it.
    if (n == 0) return 0;
    HmacKey keyed(seed);
    std::string text(message);
    return keyed.Index(text, n);
}

Drawer::Drawer(const Seed& seed, std::string_view tableId, std::span<const std::string> clientSeeds)
    : key_(std::make_unique<HmacKey>(seed)) {
    // The fixed parts around the roll number are built once. Table "10000001" with seeds
    // "0123456789abcdef" and "" gives the prefix "10000001:" and the suffix ":0123456789abcdef,",
    // so roll 1 is drawn from "10000001:1:0123456789abcdef,". An empty seed still gets its comma,
    // which keeps later seeds at their seat's position. Seeds go in exactly as given, so a change
    // of case changes the faces.
    prefix_.assign(tableId.data(), tableId.size());
    prefix_.push_back(':');
    suffix_.push_back(':');
    for (size_t i = 0; i < clientSeeds.size(); ++i) {
        if (i) suffix_.push_back(',');
        suffix_.append(clientSeeds[i]);
    }
}

// Defined here because the header only declares HmacKey, and unique_ptr needs the complete type to
// delete it.
Drawer::~Drawer() = default;

std::string Drawer::Message(int64_t roll) const { return prefix_ + std::to_string(roll) + suffix_; }

int Drawer::Face(int64_t roll, std::span<const int> faces) const {
    if (faces.empty()) return 0;
    std::string message = Message(roll);
    // Both the length and the order of `faces` affect the result, so a check has to use the same
    // table as the draw.
    return faces[key_->Index(message, uint32_t(faces.size()))];
}

// ---- Records -----------------------------------------------------------------------------------

JObjectPtr ToJson(const Record& r) {
    JObjectPtr o = JObject::New();
    o->Add("table", r.table);
    o->Add("diceCommit", r.diceCommit);
    o->Add("diceSeed", r.diceSeed);
    JArrayPtr seeds = JArray::New();
    for (const auto& s : r.clientSeeds) seeds->Add(s);
    o->Add("clientSeeds", JTokenPtr(seeds));
    JArrayPtr rolls = JArray::New();
    for (const Roll& roll : r.rolls) {
        JObjectPtr x = JObject::New();
        x->Add("roll", roll.roll);
        x->Add("seat", roll.seat);
        // Leaving the member out stands for NoCheat; RecordFromJson refuses an explicit -1.
        if (roll.cheat != NoCheat) x->Add("cheat", roll.cheat);
        x->Add("face", roll.face);
        rolls->Add(JTokenPtr(x));
    }
    o->Add("rolls", JTokenPtr(rolls));
    return o;
}

Result<Record> RecordFromJson(const JTokenPtr& json) {
    JObjectPtr o = json ? json->GetObject() : nullptr;
    if (!o) return Fail("the record is not a JSON object");
    Record r;
    auto text = [&](std::string_view key, std::string& out) -> bool {
        JTokenPtr t = o->Find(key);
        auto s = t ? t->GetString() : std::nullopt;
        if (!s) return false;
        out = *s;
        return true;
    };
    if (!text("table", r.table)) return Fail("\"table\" is missing or not a string");
    if (!text("diceCommit", r.diceCommit)) return Fail("\"diceCommit\" is missing or not a string");
    if (!text("diceSeed", r.diceSeed)) return Fail("\"diceSeed\" is missing or not a string");
    JTokenPtr seedsTok = o->Find("clientSeeds");
    JArrayPtr seeds = seedsTok ? seedsTok->GetArray() : nullptr;
    if (!seeds) return Fail("\"clientSeeds\" is missing or not an array");
    for (int32_t i = 0; i < seeds->Count(); ++i) {
        auto s = seeds->ItemAt(i)->GetString();
        if (!s) return Fail("client seed " + std::to_string(i) + " is not a string");
        r.clientSeeds.push_back(*s);
    }
    JTokenPtr rollsTok = o->Find("rolls");
    JArrayPtr rolls = rollsTok ? rollsTok->GetArray() : nullptr;
    if (!rolls) return Fail("\"rolls\" is missing or not an array");
    for (int32_t i = 0; i < rolls->Count(); ++i) {
        JObjectPtr x = rolls->ItemAt(i)->GetObject();
        std::string where = "roll entry " + std::to_string(i + 1);
        if (!x) return Fail(where + " is not an object");
        auto member = [&](std::string_view key) -> std::optional<int64_t> {
            JTokenPtr t = x->Find(key);
            if (!t || !t->IsNumber()) return std::nullopt;
            auto d = t->GetDouble();
            auto v = t->GetLong();
            // Comparing the two readings refuses numbers with a fraction, such as 2.5, instead of
            // rounding them into a valid roll or face.
            if (!v || !d || double(*v) != *d) return std::nullopt;
            return v;
        };
        auto roll = member("roll"), seat = member("seat"), face = member("face");
        if (!roll || !seat || !face) return Fail(where + " needs integer \"roll\", \"seat\" and \"face\"");
        Roll out{*roll, int(*seat), NoCheat, int(*face)};
        // A missing "cheat" means the normal die, while one that is present but unusable is an
        // error and does not fall back to it.
        if (x->ContainsKey("cheat")) {
            auto cheat = member("cheat");
            if (!cheat || !IsCheat(int(*cheat))) return Fail(where + ": \"cheat\" must be 0 to 3");
            out.cheat = int(*cheat);
        }
        r.rolls.push_back(out);
    }
    return r;
}

Check Verify(const Record& r) {
    auto fail = [](int64_t roll, std::string why) { return Check{false, roll, std::move(why)}; };
    auto seed = ParseSeed(r.diceSeed);
    if (!seed) return fail(0, "the revealed seed is not 64 hex digits");
    if (Commit(*seed) != NormalClientSeed(r.diceCommit))
        return fail(0, "the revealed seed does not match the commitment given at the start");
    for (size_t i = 0; i < r.clientSeeds.size(); ++i)
        if (!r.clientSeeds[i].empty() && !IsClientSeed(r.clientSeeds[i]))
            return fail(0, "client seed of seat " + std::to_string(i) + " is not 16 to 64 hex digits");
    Drawer draw(*seed, r.table, r.clientSeeds);
    // Starting from 0 makes the first roll number at least 1. Numbers 1, 2, 5 pass, while a
    // repeated 2 fails, so one roll cannot be listed twice.
    int64_t last = 0;
    for (const Roll& roll : r.rolls) {
        if (roll.roll <= last) return fail(roll.roll, "roll numbers must rise");
        last = roll.roll;
        // The recorded cheat choice selects the table, so a face is judged against the die that
        // was in force for that roll.
        int expected = draw.Face(roll.roll, Faces(roll.cheat));
        if (roll.face != expected)
            return fail(roll.roll, "shown " + std::to_string(roll.face) + ", the seed gives " + std::to_string(expected));
    }
    return {};
}

}  // namespace ludo::FairDice
