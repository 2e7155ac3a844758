/*
 * Holds expected results for the dice draw and recomputes them, to show that hashing, text
 * building and index choice still agree with fixed values. CheckKnownVectors takes the rows of
 * KnownVectors through ParseSeed, Commit and Drawer, which covers the whole way from hex seed to
 * face. It then passes the rows of kIndexVectors to DrawIndex, which tests the retry rule that
 * six-sided draws practically never reach. The check stops at the first difference and returns its
 * description. The data is constant, and no earlier call is needed.
 */
#include "online/fair/FairDice.h"

namespace ludo::FairDice {
namespace {

// The index rule on its own, with n = 2^31 + 1: about half of all words are past the limit, so some
// texts need the ":1" suffix (rolls 158 and 380 here).
struct IndexVector {
    // Has to be exactly 64 hex digits, because CheckKnownVectors uses the parsed value of these
    // rows directly.
    std::string_view seed;
    // The complete base text in the form Drawer::Message builds: table id, roll number, then the
    // client seeds. The comma at the end belongs to an empty second seat. A ":1" suffix is not
    // written here, since HmacKey::Index adds it when needed.
    std::string_view message;
    // With 2147483649 the remainder of 2^32 is 2147483647, so the limit in Pick is 2^32 -
    // 2147483647 = 2147483649, the same as n. An accepted word is therefore below n, and w % n
    // leaves it unchanged.
    uint32_t n;
    // For the n used here this is the accepted 32-bit word itself, so a wrong byte order or a
    // wrong choice among the eight words shows directly.
    uint32_t index;
};

// A word is refused slightly less than half the time, so all eight fail for about one text in 256.
// For roll 158 the first hash gives no usable word; the text then becomes
// "10000001:158:0123456789abcdef,:1", and its hash gives 1903808779. The rows for rolls 1 and 2
// succeed at once and so test the path without a suffix.
const IndexVector kIndexVectors[] = {
    {"304b717d4459b94104b1e08b674c6bc23f5a38db506175c62c9fd3de5385c7f0", "10000001:1:0123456789abcdef,", 2147483649u, 302954182u},  // first text
    {"304b717d4459b94104b1e08b674c6bc23f5a38db506175c62c9fd3de5385c7f0", "10000001:2:0123456789abcdef,", 2147483649u, 2001146141u},  // first text
    {"304b717d4459b94104b1e08b674c6bc23f5a38db506175c62c9fd3de5385c7f0", "10000001:158:0123456789abcdef,", 2147483649u, 1903808779u},  // rejected once
    {"304b717d4459b94104b1e08b674c6bc23f5a38db506175c62c9fd3de5385c7f0", "10000001:380:0123456789abcdef,", 2147483649u, 843967212u},  // rejected once
};

}  // namespace

// Three seeds with ten rolls each. Rolls 1 to 4 use the normal die (-1), rolls 5 to 8 the cheat
// choices 0 to 3 in turn, and rolls 100 and 65535 test longer roll numbers in the text. The seats
// differ too: one seed beside an empty entry, seeds of several lengths around an empty one, and
// four empty entries, where roll 3 is drawn from "10000042:3:,,,". Values are matched to the
// fields of Vector by position; swapping roll, cheat or face in that struct could still compile
// and give the rows another meaning.
std::span<const Vector> KnownVectors() {
    // Computed with an independent HMAC-SHA256 implementation; never regenerate them from this code.
    static const Vector vectors[] = {
        {"304b717d4459b94104b1e08b674c6bc23f5a38db506175c62c9fd3de5385c7f0",
         "7f92f3618d9645d84d9d3ad225d4488e9612c30fb76872245828dc3649fe766b",
         "10000001", {"0123456789abcdef", ""}, 1, -1, 5},
        {"304b717d4459b94104b1e08b674c6bc23f5a38db506175c62c9fd3de5385c7f0",
         "7f92f3618d9645d84d9d3ad225d4488e9612c30fb76872245828dc3649fe766b",
         "10000001", {"0123456789abcdef", ""}, 2, -1, 4},
        {"304b717d4459b94104b1e08b674c6bc23f5a38db506175c62c9fd3de5385c7f0",
         "7f92f3618d9645d84d9d3ad225d4488e9612c30fb76872245828dc3649fe766b",
         "10000001", {"0123456789abcdef", ""}, 3, -1, 5},
        {"304b717d4459b94104b1e08b674c6bc23f5a38db506175c62c9fd3de5385c7f0",
         "7f92f3618d9645d84d9d3ad225d4488e9612c30fb76872245828dc3649fe766b",
         "10000001", {"0123456789abcdef", ""}, 4, -1, 4},
        {"304b717d4459b94104b1e08b674c6bc23f5a38db506175c62c9fd3de5385c7f0",
         "7f92f3618d9645d84d9d3ad225d4488e9612c30fb76872245828dc3649fe766b",
         "10000001", {"0123456789abcdef", ""}, 5, 0, 4},
        {"304b717d4459b94104b1e08b674c6bc23f5a38db506175c62c9fd3de5385c7f0",
         "7f92f3618d9645d84d9d3ad225d4488e9612c30fb76872245828dc3649fe766b",
         "10000001", {"0123456789abcdef", ""}, 6, 1, 1},
        {"304b717d4459b94104b1e08b674c6bc23f5a38db506175c62c9fd3de5385c7f0",
         "7f92f3618d9645d84d9d3ad225d4488e9612c30fb76872245828dc3649fe766b",
         "10000001", {"0123456789abcdef", ""}, 7, 2, 4},
        {"304b717d4459b94104b1e08b674c6bc23f5a38db506175c62c9fd3de5385c7f0",
         "7f92f3618d9645d84d9d3ad225d4488e9612c30fb76872245828dc3649fe766b",
         "10000001", {"0123456789abcdef", ""}, 8, 3, 3},
        {"304b717d4459b94104b1e08b674c6bc23f5a38db506175c62c9fd3de5385c7f0",
         "7f92f3618d9645d84d9d3ad225d4488e9612c30fb76872245828dc3649fe766b",
         "10000001", {"0123456789abcdef", ""}, 100, -1, 2},
        {"304b717d4459b94104b1e08b674c6bc23f5a38db506175c62c9fd3de5385c7f0",
         "7f92f3618d9645d84d9d3ad225d4488e9612c30fb76872245828dc3649fe766b",
         "10000001", {"0123456789abcdef", ""}, 65535, -1, 1},
        {"000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f",
         "630dcd2966c4336691125448bbb25b4ff412a49c732db2c8abc1b8581bd710dd",
         "482915", {"a1b2c3d4e5f60718", "ffffffffffffffffffffffffffffffff", "", "00112233445566778899aabbccddeeff00112233445566778899aabbccddeeff"}, 1, -1, 4},
        {"000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f",
         "630dcd2966c4336691125448bbb25b4ff412a49c732db2c8abc1b8581bd710dd",
         "482915", {"a1b2c3d4e5f60718", "ffffffffffffffffffffffffffffffff", "", "00112233445566778899aabbccddeeff00112233445566778899aabbccddeeff"}, 2, -1, 4},
        {"000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f",
         "630dcd2966c4336691125448bbb25b4ff412a49c732db2c8abc1b8581bd710dd",
         "482915", {"a1b2c3d4e5f60718", "ffffffffffffffffffffffffffffffff", "", "00112233445566778899aabbccddeeff00112233445566778899aabbccddeeff"}, 3, -1, 6},
        {"000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f",
         "630dcd2966c4336691125448bbb25b4ff412a49c732db2c8abc1b8581bd710dd",
         "482915", {"a1b2c3d4e5f60718", "ffffffffffffffffffffffffffffffff", "", "00112233445566778899aabbccddeeff00112233445566778899aabbccddeeff"}, 4, -1, 3},
        {"000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f",
         "630dcd2966c4336691125448bbb25b4ff412a49c732db2c8abc1b8581bd710dd",
         "482915", {"a1b2c3d4e5f60718", "ffffffffffffffffffffffffffffffff", "", "00112233445566778899aabbccddeeff00112233445566778899aabbccddeeff"}, 5, 0, 6},
        {"000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f",
         "630dcd2966c4336691125448bbb25b4ff412a49c732db2c8abc1b8581bd710dd",
         "482915", {"a1b2c3d4e5f60718", "ffffffffffffffffffffffffffffffff", "", "00112233445566778899aabbccddeeff00112233445566778899aabbccddeeff"}, 6, 1, 3},
        {"000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f",
         "630dcd2966c4336691125448bbb25b4ff412a49c732db2c8abc1b8581bd710dd",
         "482915", {"a1b2c3d4e5f60718", "ffffffffffffffffffffffffffffffff", "", "00112233445566778899aabbccddeeff00112233445566778899aabbccddeeff"}, 7, 2, 5},
        {"000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f",
         "630dcd2966c4336691125448bbb25b4ff412a49c732db2c8abc1b8581bd710dd",
         "482915", {"a1b2c3d4e5f60718", "ffffffffffffffffffffffffffffffff", "", "00112233445566778899aabbccddeeff00112233445566778899aabbccddeeff"}, 8, 3, 3},
        {"000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f",
         "630dcd2966c4336691125448bbb25b4ff412a49c732db2c8abc1b8581bd710dd",
         "482915", {"a1b2c3d4e5f60718", "ffffffffffffffffffffffffffffffff", "", "00112233445566778899aabbccddeeff00112233445566778899aabbccddeeff"}, 100, -1, 4},
        {"000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f",
         "630dcd2966c4336691125448bbb25b4ff412a49c732db2c8abc1b8581bd710dd",
         "482915", {"a1b2c3d4e5f60718", "ffffffffffffffffffffffffffffffff", "", "00112233445566778899aabbccddeeff00112233445566778899aabbccddeeff"}, 65535, -1, 4},
        {"ffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff",
         "af9613760f72635fbdb44a5a0a63c39f12af30f950a6ee5c971be188e89c4051",
         "10000042", {"", "", "", ""}, 1, -1, 2},
        {"ffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff",
         "af9613760f72635fbdb44a5a0a63c39f12af30f950a6ee5c971be188e89c4051",
         "10000042", {"", "", "", ""}, 2, -1, 1},
        {"ffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff",
         "af9613760f72635fbdb44a5a0a63c39f12af30f950a6ee5c971be188e89c4051",
         "10000042", {"", "", "", ""}, 3, -1, 6},
        {"ffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff",
         "af9613760f72635fbdb44a5a0a63c39f12af30f950a6ee5c971be188e89c4051",
         "10000042", {"", "", "", ""}, 4, -1, 2},
        {"ffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff",
         "af9613760f72635fbdb44a5a0a63c39f12af30f950a6ee5c971be188e89c4051",
         "10000042", {"", "", "", ""}, 5, 0, 6},
        {"ffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff",
         "af9613760f72635fbdb44a5a0a63c39f12af30f950a6ee5c971be188e89c4051",
         "10000042", {"", "", "", ""}, 6, 1, 5},
        {"ffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff",
         "af9613760f72635fbdb44a5a0a63c39f12af30f950a6ee5c971be188e89c4051",
         "10000042", {"", "", "", ""}, 7, 2, 4},
        {"ffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff",
         "af9613760f72635fbdb44a5a0a63c39f12af30f950a6ee5c971be188e89c4051",
         "10000042", {"", "", "", ""}, 8, 3, 3},
        {"ffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff",
         "af9613760f72635fbdb44a5a0a63c39f12af30f950a6ee5c971be188e89c4051",
         "10000042", {"", "", "", ""}, 100, -1, 6},
        {"ffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff",
         "af9613760f72635fbdb44a5a0a63c39f12af30f950a6ee5c971be188e89c4051",
         "10000042", {"", "", "", ""}, 65535, -1, 4},
    };
    // The array is static, so the returned span stays valid after the call.
    return vectors;
}

// An empty result means that everything matched, so a caller has to treat any text as a failure.
std::string CheckKnownVectors() {
    for (const Vector& v : KnownVectors()) {
        // Built before the tests so that each message names its row, for example "vector table
        // 10000001 roll 5: ".
        std::string what = "vector table " + std::string(v.table) + " roll " + std::to_string(v.roll) + ": ";
        auto seed = ParseSeed(v.seed);
        if (!seed) return what + "seed does not parse";
        // Testing the commitment before the face separates the causes: a fault in seed parsing or
        // plain SHA-256 is reported here, while a mismatch further down points to the HMAC, the
        // drawn text, the index rule or the face table.
        if (Commit(*seed) != v.commit) return what + "commitment " + Commit(*seed) + " differs";
        // The key and the fixed text parts belong to one seed and table, so each row gets its own
        // Drawer. Taking the faces from Faces(v.cheat) puts the rule tables under test as well: a
        // change in their order or length can show up as a different face.
        int face = Drawer(*seed, v.table, v.clientSeeds).Face(v.roll, Faces(v.cheat));
        if (face != v.face) return what + "face " + std::to_string(face) + ", expected " + std::to_string(v.face);
    }
    // A six-sided draw needs a suffix only if all eight words fall among the top four values of
    // 2^32, so the rows above cannot be expected to test it.
    for (const IndexVector& v : kIndexVectors) {
        // DrawIndex takes the text as it stands, so a difference here does not come from the way
        // Drawer joins its parts.
        uint32_t index = DrawIndex(*ParseSeed(v.seed), v.message, v.n);
        if (index != v.index)
            return "index vector \"" + std::string(v.message) + "\": " + std::to_string(index) + ", expected " +
                   std::to_string(v.index);
    }
    return {};
}

}  // namespace ludo::FairDice
