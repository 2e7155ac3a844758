#pragma once
// Provably fair dice: the server commits to a secret seed before the first roll, draws every face from
// it, and reveals it at the end, so that anyone holding the record can recompute every face.
//
//     FairDice::Seed seed = *FairDice::NewSeed();              // server, when a round opens
//     std::string commit = FairDice::Commit(seed);             // shown before any roll
//     std::vector<std::string> seeds = {"0123456789abcdef", ""};  // by seat; "" for a robot
//     FairDice::Drawer draw(seed, "10000001", seeds);
//     int face = draw.Face(1, FairDice::Faces(FairDice::NoCheat));  // roll 1, normal die
//     ...
//     FairDice::Record rec{"10000001", commit, FairDice::Hex(seed), seeds, rolls};
//     FairDice::Check check = FairDice::Verify(rec);          // anyone, after the reveal
//     if (!check.ok) Log::Error("roll " + std::to_string(check.failedRoll) + ": " + check.why);
//
// The draw of roll r (counted from 1 over the whole table, robots' rolls included): h = HMAC-SHA256
// with the 32 seed bytes as key over the ASCII text "<table id>:<r>:<client seeds in seat order joined
// by ','>" (a robot's seat gives an empty entry). Of h's eight 32-bit big-endian words, the first w
// below 2^32 - (2^32 mod n) gives the face table[w mod n], n being the length of the table in force;
// when none qualifies the text gets ":1", ":2", ... appended until one does. The commitment is the
// SHA-256 of the 32 seed bytes. Seeds and commitments travel as lowercase hex.
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/core/Result.h"
#include "foundation/json/Json.h"

namespace ludo::FairDice {

using Seed = std::array<unsigned char, 32>;

// The table in force: no cheat, or the cheat choice 0..3 (even, odd, high, low).
inline constexpr int NoCheat = -1;
// The faces a roll with the table `cheat` can show; NoCheat and any value outside 0..3 give 1..6.
std::span<const int> Faces(int cheat);
bool IsCheat(int cheat);

// 32 bytes from the system's cryptographic generator; nothing when it fails.
std::optional<Seed> NewSeed();
std::string Hex(std::span<const unsigned char> bytes);
// Exactly 64 hex digits (either case).
std::optional<Seed> ParseSeed(std::string_view hex);
// Lowercase hex of SHA-256 over the seed bytes.
std::string Commit(const Seed& seed);

// A player's own contribution: 16 to 64 hex digits. Servers keep it lowercase (NormalClientSeed).
inline constexpr size_t MinClientSeed = 16, MaxClientSeed = 64;
bool IsClientSeed(std::string_view text);
std::string NormalClientSeed(std::string_view text);
// 32 lowercase hex digits from the system's cryptographic generator; empty when it fails.
std::string NewClientSeed();

// The index the rejection rule picks among n (n >= 1) for the base text `message`.
uint32_t DrawIndex(const Seed& seed, std::string_view message, uint32_t n);

class HmacKey;

// Draws the faces of one table. The HMAC key schedule is prepared once, so a draw costs two short
// hashes. Not copyable; one per table.
class Drawer {
public:
    Drawer(const Seed& seed, std::string_view tableId, std::span<const std::string> clientSeeds);
    ~Drawer();
    Drawer(const Drawer&) = delete;
    Drawer& operator=(const Drawer&) = delete;

    // The face of roll `roll` (>= 1) drawn from `faces` (not empty).
    int Face(int64_t roll, std::span<const int> faces) const;
    // The text that roll `roll` is drawn from (before any ":k" suffix).
    std::string Message(int64_t roll) const;

private:
    std::unique_ptr<HmacKey> key_;
    std::string prefix_, suffix_;
};

// One roll as it is recorded and checked.
struct Roll {
    int64_t roll = 0;  // 1, 2, ... over the table
    int seat = 0;
    int cheat = NoCheat;
    int face = 0;
    bool operator==(const Roll&) const = default;
};

// Everything needed to check a finished table. JSON form (ludo-verify reads it):
//   {"table": "10000001", "diceCommit": "<64 hex>", "diceSeed": "<64 hex>",
//    "clientSeeds": ["0123456789abcdef", ""],
//    "rolls": [{"roll": 1, "seat": 0, "face": 5}, {"roll": 2, "seat": 1, "cheat": 2, "face": 4}, ...]}
// "cheat" is left out for the normal die. Rolls may leave gaps (a client that was away saw fewer).
struct Record {
    std::string table;
    std::string diceCommit;
    std::string diceSeed;
    std::vector<std::string> clientSeeds;
    std::vector<Roll> rolls;
};
JObjectPtr ToJson(const Record& record);
Result<Record> RecordFromJson(const JTokenPtr& json);

struct Check {
    bool ok = true;
    int64_t failedRoll = 0;  // the first roll that failed; 0 when the seed itself does not match
    std::string why;
};
// The seed matches the commitment, roll numbers rise, and every face is the one the seed gives.
Check Verify(const Record& record);

// Known seeds and their faces, written once from an independent implementation of the draw.
struct Vector {
    std::string_view seed;
    std::string_view commit;
    std::string_view table;
    std::vector<std::string> clientSeeds;
    int64_t roll;
    int cheat;
    int face;
};
std::span<const Vector> KnownVectors();
// Every known vector recomputed: the first one that differs, described; empty when all match.
std::string CheckKnownVectors();

}  // namespace ludo::FairDice
