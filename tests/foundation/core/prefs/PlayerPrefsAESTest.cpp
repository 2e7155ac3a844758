/*
 * Checks an encrypting layer on top of the plain preference store. A write turns the value into
 * text, enciphers it with the key and IV read from a package asset, and stores the Base64 under
 * the MD5 digest of the logical key; a read goes the same way back. The tests look at both layers,
 * so they can compare what was asked for with what really lies in the store. Asset root and data
 * directory are process-wide settings, which the fixture points at a temporary folder and resets
 * afterwards.
 */
#include "foundation/config/PackageAssets.h"
#include "foundation/crypto/AES.h"
#include "foundation/crypto/Crypto.h"
#include "foundation/log/Log.h"
#include "foundation/prefs/PlayerPrefs.h"
#include "foundation/prefs/PlayerPrefsAES.h"

#include "foundation/core/TempDir.h"

#include <gtest/gtest.h>

namespace ludo {
namespace {

using testing::TempDir;
using testing::WriteFile;

// The key is 32 characters and the IV 16, the sizes AES-256 in a chained mode takes.
constexpr const char* kKey = "0123456789abcdefFEDCBA9876543210";
constexpr const char* kIV = "iv-sixteen-bytes";

class PlayerPrefsAESTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The asset has to exist before the first encrypted access, because that access reads key
        // and IV from it.
        WriteFile(dir / "AESKey.json", std::string(R"({"key": ")") + kKey + R"(", "iv": ")" + kIV + "\"}");
        PackageAssets::SetRoot(dir.Path());
        PlayerPrefs::SetDataDir(dir / "data");
    }
    void TearDown() override {
        PlayerPrefs::SetDataDir("");
        PackageAssets::SetRoot("");
    }
    TempDir dir;
};

TEST_F(PlayerPrefsAESTest, StoresUnderTheDigestKeyAsBase64OfTheCipherText) {
    PlayerPrefsAES::SetString("PlayerInfo", R"({"name":"Ann"})");
    std::string stored = PlayerPrefs::GetString(MD5::Hex("PlayerInfo"));
    EXPECT_EQ(stored, AES::Encrypt(R"({"name":"Ann"})", kKey, kIV));
    EXPECT_FALSE(PlayerPrefs::HasKey("PlayerInfo"));  // the logical key itself is never stored
    EXPECT_EQ(PlayerPrefsAES::StoredKey("PlayerInfo").size(), 32u);
    // The digest is taken over the exact bytes, so names that differ only in case are separate
    // entries.
    EXPECT_NE(PlayerPrefsAES::StoredKey("playerinfo"), PlayerPrefsAES::StoredKey("PlayerInfo"));

    PlayerPrefs::Reload();
    EXPECT_EQ(PlayerPrefsAES::GetString("PlayerInfo"), R"({"name":"Ann"})");
    EXPECT_EQ(PlayerPrefsAES::GetString("UDID"), std::nullopt);
    EXPECT_EQ(PlayerPrefsAES::GetString("ZVPass_Username", ""), "");
}

TEST_F(PlayerPrefsAESTest, EmptyAndZeroEndedValues) {
    PlayerPrefsAES::SetString("empty", "");
    EXPECT_EQ(PlayerPrefs::GetString(MD5::Hex("empty"), "missing"), "");
    // An empty value is stored as an empty entry but reads back as if it were absent, so the
    // caller gets the default.
    EXPECT_EQ(PlayerPrefsAES::GetString("empty", "default"), "default");
    // The explicit length keeps the two zero bytes in the input. They do not survive the round
    // trip: four bytes go in and "ab" comes out.
    PlayerPrefsAES::SetString("zeros", std::string("ab\0\0", 4));
    EXPECT_EQ(PlayerPrefsAES::GetString("zeros", ""), "ab");
}

TEST_F(PlayerPrefsAESTest, TypedValuesAreTextAndFallBackToTheDefault) {
    PlayerPrefsAES::SetInt("PlayerCoins", -1200);
    PlayerPrefsAES::SetLong("TodayCoinReward", 1700000000123);
    PlayerPrefsAES::SetFloat("7UI_LUCKYTURNITEM", 1.5f);
    PlayerPrefsAES::SetDouble("d", 0.1);
    PlayerPrefsAES::SetBool("GameGuide", true);
    PlayerPrefsAES::SetBool("SettingChat", false);
    PlayerPrefsAES::SetString("bad", "abc");

    EXPECT_EQ(PlayerPrefsAES::GetString("GameGuide", ""), "True");
    EXPECT_EQ(PlayerPrefsAES::GetString("7UI_LUCKYTURNITEM", ""), "1.5");
    EXPECT_EQ(PlayerPrefsAES::GetInt("PlayerCoins", 0), -1200);
    EXPECT_EQ(PlayerPrefsAES::GetLong("TodayCoinReward", 0), 1700000000123);
    EXPECT_FLOAT_EQ(PlayerPrefsAES::GetFloat("7UI_LUCKYTURNITEM", 1), 1.5f);
    EXPECT_DOUBLE_EQ(PlayerPrefsAES::GetDouble("d", 0), 0.1);
    EXPECT_TRUE(PlayerPrefsAES::GetBool("GameGuide", false));
    EXPECT_FALSE(PlayerPrefsAES::GetBool("SettingChat", true));

    // "abc" deciphers correctly but is not a number, so the typed getter falls back to its default
    // and does not throw.
    EXPECT_EQ(PlayerPrefsAES::GetInt("bad", 5), 5);
    EXPECT_EQ(PlayerPrefsAES::GetLong("TodayCoinReward", 0), 1700000000123);
    EXPECT_EQ(PlayerPrefsAES::GetInt("TodayCoinReward", 9), 9);  // out of int32 range
    EXPECT_TRUE(PlayerPrefsAES::GetBool("bad", true));
    EXPECT_TRUE(PlayerPrefsAES::GetBool("SettingVibration", true));
    EXPECT_FLOAT_EQ(PlayerPrefsAES::GetFloat("3UI_LUCKYTURNITEM", 1), 1.0f);
}

TEST_F(PlayerPrefsAESTest, AStoredValueThatDoesNotDecipherIsAnErrorToTheReader) {
    PlayerPrefs::SetString(MD5::Hex("PlayerCoins"), "not base64!");
    EXPECT_THROW(PlayerPrefsAES::GetInt("PlayerCoins", 0), CryptoError);
    // This is valid Base64, but its 5 bytes are not a whole number of 16-byte AES blocks, so
    // deciphering has to fail.
    PlayerPrefs::SetString(MD5::Hex("PlayerCoins"), Base64::Encode("short"));
    EXPECT_THROW(PlayerPrefsAES::GetString("PlayerCoins"), CryptoError);
}

TEST_F(PlayerPrefsAESTest, ARefusedValueThrowsTheStoreError) {
    WriteFile(dir / "blocker", "");
    // The data directory now names a regular file, so no settings file can be created beneath it.
    PlayerPrefs::SetDataDir(dir / "blocker");
    LogCapture log;
    EXPECT_THROW(PlayerPrefsAES::SetInt("PlayerCoins", 1), PrefsWriteError);
    EXPECT_EQ(PlayerPrefsAES::GetInt("PlayerCoins", 0), 0);
}

TEST_F(PlayerPrefsAESTest, AMissingKeyAssetIsACryptoError) {
    PackageAssets::SetRoot(dir / "nowhere");
    EXPECT_THROW(PlayerPrefsAES::SetString("k", "v"), CryptoError);
    EXPECT_THROW(AES::Key(), CryptoError);
    WriteFile(dir / "Odd.json", R"({"key": 5})");
    PackageAssets::SetRoot(dir.Path());
    EXPECT_THROW(AES::Key("Odd"), CryptoError);
    // The same call failed above while the root was wrong. It succeeds now, so a failed load must
    // not be remembered.
    EXPECT_EQ(AES::Key(), kKey);
    EXPECT_EQ(AES::IV(), kIV);
}

}  // namespace
}  // namespace ludo
