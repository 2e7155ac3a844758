/*
 * Checks how the client configuration is filled from an enciphered packaged file, from a native
 * JSON object and from a server JSON object, each with its own rule for missing keys. The load
 * tests write a key file and a cipher text into a temporary folder and point the asset root at it,
 * so Load runs its whole path from disk to parsed fields. The asset root, the replacement lookup
 * and the service centre are static state, so the tests that set them clear them again at the end.
 */
#include "foundation/config/ClientConfig.h"
#include "foundation/config/PackageAssets.h"
#include "foundation/crypto/AES.h"
#include "foundation/crypto/Crypto.h"
#include "foundation/crypto/DES.h"
#include "foundation/host/Client.h"

#include "foundation/core/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace ludo {
namespace {

using testing::TempDir;
using testing::WriteFile;

// DES needs a key and a vector of exactly 8 bytes, and both of these texts have that length.
constexpr const char* kKey = "8bytekey";
constexpr const char* kIV = "8byte-iv";

class ClientConfigLoad : public ::testing::Test {
protected:
    void SetUp() override {
        // Load is given no key, so the one it deciphers with has to come from this file under the
        // asset root.
        WriteFile(dir / "DESKey.json", std::string(R"({"key":")") + kKey + R"(","iv":")" + kIV + "\"}");
        PackageAssets::SetRoot(dir.Path());
    }
    // The root is static and would otherwise go on naming a folder that the dir member is about to
    // delete.
    void TearDown() override { PackageAssets::SetRoot(""); }
    // The line break at the end is deliberate input: the Base64 decoder must skip it.
    void Package(const std::string& plain) { WriteFile(dir / "Config.json", DES::Encrypt(plain, kKey, kIV) + "\n"); }
    TempDir dir;
};

TEST_F(ClientConfigLoad, ReadsTheEncipheredBuildFile) {
    Package(R"({"Version":"2.1.0","VersionCode":21,"TVMode":true,"Log":true,"DefaultShareURL":"https://s.example/x"})");
    auto config = ClientConfig::Load();
    EXPECT_EQ(config->Version, "2.1.0");
    EXPECT_EQ(config->VersionCode, 21);
    EXPECT_TRUE(config->TVMode);
    EXPECT_TRUE(config->Log);
    // ShowFPS, TypeName and SupportShare are not in the file, so these expectations show their
    // defaults: false, "test" and true.
    EXPECT_FALSE(config->ShowFPS);
    EXPECT_EQ(config->DefaultShareURL, "https://s.example/x");
    EXPECT_EQ(config->TypeName, "test");
    EXPECT_TRUE(config->SupportShare);
    // DefaultShareURL alone does not fill ShareURL; that happens when the server keys are read.
    EXPECT_FALSE(config->ShareURL.has_value());
}

TEST_F(ClientConfigLoad, ADownloadedReplacementTakesThePlaceOfThePackagedFile) {
    Package(R"({"VersionCode":1})");
    WriteFile(dir / "patched", DES::Encrypt(R"({"VersionCode":2})", kKey, kIV));
    PackageAssets::SetReplacementLookup([&](std::string_view name) -> std::optional<std::string> {
        if (name == "Config.json") return dir / "patched";
        return std::nullopt;
    });
    EXPECT_EQ(ClientConfig::Load()->VersionCode, 2);
    // The lookup refers to this fixture, so it must be cleared before the fixture goes. The load
    // after it finds the packaged value 1 again, which also shows that Load reads the file anew.
    PackageAssets::SetReplacementLookup(nullptr);
    EXPECT_EQ(ClientConfig::Load()->VersionCode, 1);
}

TEST_F(ClientConfigLoad, ATextThatIsNoObjectGivesAllDefaults) {
    // All four texts decipher correctly and fail only as JSON objects, so Load returns defaults
    // here, whereas a file that cannot be deciphered throws.
    for (const char* plain : {"[1,2]", "not json", "", "\"text\""}) {
        Package(plain);
        auto config = ClientConfig::Load();
        EXPECT_EQ(config->Version, "") << plain;
        EXPECT_EQ(config->VersionCode, 0) << plain;
        EXPECT_FALSE(config->TVMode) << plain;
    }
}

TEST_F(ClientConfigLoad, AnUnreadableBuildFileStopsTheStart) {
    EXPECT_THROW(ClientConfig::Load(), CryptoError);  // missing
    WriteFile(dir / "Config.json", "%%% not base64");
    EXPECT_THROW(ClientConfig::Load(), CryptoError);
    // This is valid Base64 under another key, so the failure comes after decoding, when the
    // deciphered block does not end in valid padding.
    WriteFile(dir / "Config.json", DES::Encrypt("{}", "otherkey", kIV));
    EXPECT_THROW(ClientConfig::Load(), CryptoError);
    // Create without a configuration loads one itself, so the same error comes out of it, and Ins
    // must stay null.
    EXPECT_THROW(Client::Create(), CryptoError);
    EXPECT_EQ(Client::Ins, nullptr);
}

TEST(ClientConfig, SetReadsBuildKeysWithDefaults) {
    ClientConfig c;
    // VersionCode arrives as the text "7" and is converted to the number 7.
    c.Set(JObject::Parse(R"({"VersionCode":"7","ShowFPS":true})"));
    EXPECT_EQ(c.VersionCode, 7);
    EXPECT_EQ(c.Version, "");
    EXPECT_TRUE(c.ShowFPS);
    // A null object counts as one without keys: Set puts VersionCode back from 7 to 0 and does not
    // keep the old value.
    c.Set(JObjectPtr());
    EXPECT_EQ(c.VersionCode, 0);
    // Flags are written even when false, while the zero VersionCode and the empty Version are left
    // out.
    EXPECT_EQ(c.ToJson()->ToString(), R"({"TVMode":false,"Log":false,"ShowFPS":false})");
}

TEST(ClientConfig, NativeKeysReadFalseWhenMissing) {
    ClientConfig c;
    // Null input leaves an empty object in NativeConfig, not a null pointer, so Count can be
    // called on it.
    c.SetNativeConfig(JObjectPtr());
    EXPECT_EQ(c.NativeConfig->Count(), 0);

    auto first = JObject::Parse(
        R"({"TypeName":"store","SupportPay":true,"CanAutoLogin":true,"UseZuvo":true,"ZuvoAppID":"app","IsRovidoda":true})");
    c.SetNativeConfig(first);
    EXPECT_EQ(c.TypeName, "store");
    EXPECT_TRUE(c.SupportPay);
    EXPECT_TRUE(c.CanAutoLogin);
    EXPECT_TRUE(c.UseZuvo);
    EXPECT_EQ(c.ZuvoAppID, "app");
    EXPECT_TRUE(c.IsRovidoda);
    EXPECT_EQ(c.NativeConfig, first);

    c.SetNativeConfig(JObject::Parse(R"({"SupportQuit":true})"));
    EXPECT_EQ(c.TypeName, "store");  // text keeps its value
    EXPECT_FALSE(c.SupportPay);      // flags switch off
    EXPECT_FALSE(c.UseZuvo);
    // ZuvoAppID does not follow the rule seen for TypeName: it goes back to empty when its key is
    // missing.
    EXPECT_EQ(c.ZuvoAppID, "");
    EXPECT_TRUE(c.SupportQuit);
}

TEST(ClientConfig, ServerKeysKeepTheirValueWhenMissingAndOnChangeAlwaysFires) {
    ClientConfig c;
    c.DefaultShareURL = "https://default.example/share";
    int changes = 0;
    int id = c.OnChange.Add([&] { ++changes; });

    c.OnConfigInited(JObject::Parse(
        R"({"SupportShare":false,"SupportIAP":true,"SupportCDKey":"true","share_url":"https://s.example","AdHideTime":[[1,2]]})"));
    EXPECT_FALSE(c.SupportShare);
    EXPECT_TRUE(c.SupportIAP);
    EXPECT_TRUE(c.SupportCDKey);
    // SupportFeedback was not sent, so it still has its default, true.
    EXPECT_TRUE(c.SupportFeedback);
    EXPECT_EQ(c.ShareURL, "https://s.example");
    ASSERT_TRUE(c.AdHideTime);
    EXPECT_EQ(c.AdHideTime->Count(), 1);
    EXPECT_EQ(changes, 1);

    auto second = JObject::Parse(R"({"SupportFeedback":false})");
    c.OnConfigInited(second);
    EXPECT_FALSE(c.SupportShare);
    EXPECT_TRUE(c.SupportIAP);
    EXPECT_FALSE(c.SupportFeedback);
    // ShareURL and AdHideTime do not keep their value as the flags do: without share_url the
    // default address is used, and without AdHideTime the list is cleared.
    EXPECT_EQ(c.ShareURL, "https://default.example/share");
    EXPECT_FALSE(c.AdHideTime);
    EXPECT_EQ(c.ServerConfig, second);
    EXPECT_EQ(changes, 2);

    // A null answer still fires OnChange, taking changes from 2 to 3, but ServerConfig stays at
    // the last real object.
    c.OnConfigInited(JObjectPtr());
    EXPECT_EQ(changes, 3);
    EXPECT_EQ(c.ServerConfig, second);
    c.OnChange.Remove(id);
    c.OnConfigInited(JObjectPtr());
    EXPECT_EQ(changes, 3);
}

TEST(ClientConfig, FollowsTheServiceCentreWhileItLives) {
    std::function<void(const JObjectPtr&)> subscriber;
    int subscriptions = 0, unsubscriptions = 0;
    // The first function takes a subscriber and returns the call that ends the subscription; the
    // other two supply CheckUpdateURL and FeedbackURL.
    ClientConfig::SetServiceCentre({
        [&](std::function<void(const JObjectPtr&)> fn) {
            ++subscriptions;
            subscriber = std::move(fn);
            return std::function<void()>([&] { ++unsubscriptions; subscriber = nullptr; });
        },
        [] { return std::optional<std::string>("https://svc.example/api/update/check"); },
        [] { return std::optional<std::string>("https://svc.example/feedback?appId=A"); },
    });
    {
        ClientConfig c;
        c.Set(JObject::New());
        // A second Set must not subscribe again, or one server answer would be applied twice.
        c.Set(JObject::New());
        EXPECT_EQ(subscriptions, 1);
        ASSERT_TRUE(subscriber);
        subscriber(JObject::Parse(R"({"SupportLeaderboard":true})"));
        EXPECT_TRUE(c.SupportLeaderboard);
        EXPECT_EQ(c.CheckUpdateURL, "https://svc.example/api/update/check");
        EXPECT_EQ(c.FeedbackURL, "https://svc.example/feedback?appId=A");
    }
    // Leaving the inner scope destroyed the config, and its destructor has to unsubscribe, because
    // the subscriber would otherwise point at a dead object.
    EXPECT_EQ(unsubscriptions, 1);
    EXPECT_FALSE(subscriber);
    // The functions refer to local variables of this test, so they must not stay set after it
    // returns.
    ClientConfig::SetServiceCentre({});
}

TEST(PackageAssetsRoot, CodeThenEnvironmentThenBuildFolder) {
    const char* env = std::getenv("LUDO_ASSETS");
    // The value is copied at once, because the pointer from getenv may become invalid when the
    // environment is changed below.
    std::optional<std::string> saved = env ? std::optional<std::string>(env) : std::nullopt;
    ::unsetenv("LUDO_ASSETS");
    PackageAssets::SetRoot("");
    EXPECT_EQ(PackageAssets::Root(), LUDO_BINARY_DIR "/assets");
    ::setenv("LUDO_ASSETS", "/srv/assets/", 1);
    EXPECT_EQ(PackageAssets::Root(), "/srv/assets/");
    // The root ends in a slash here and does not in "/test/root" below, yet each path gets exactly
    // one slash before the file name.
    EXPECT_EQ(PackageAssets::Path("Config.json"), "/srv/assets/Config.json");
    // The environment variable is still set at this point, so this shows that a root set in code
    // goes first.
    PackageAssets::SetRoot("/test/root");
    EXPECT_EQ(PackageAssets::Path("DESKey.json"), "/test/root/DESKey.json");
    PackageAssets::SetRoot("");
    if (saved) ::setenv("LUDO_ASSETS", saved->c_str(), 1);
    else ::unsetenv("LUDO_ASSETS");
}

TEST(PackagedData, BuildFileAndKeyAssetsAreUsable) {
    PackageAssets::SetRoot(LUDO_BINARY_DIR "/assets");
    EXPECT_EQ(DES::Key().size(), 8u);
    EXPECT_EQ(DES::IV().size(), 8u);
    size_t aesKey = AES::Key().size();
    // AES accepts keys of these three lengths only, while its vector is one 16-byte block whatever
    // the key.
    EXPECT_TRUE(aesKey == 16 || aesKey == 24 || aesKey == 32) << aesKey;
    EXPECT_EQ(AES::IV().size(), 16u);
    auto config = ClientConfig::Load();
    EXPECT_GE(config->VersionCode, 1);
    EXPECT_FALSE(config->Version.empty());
    EXPECT_FALSE(config->DefaultShareURL.empty());
    PackageAssets::SetRoot("");
}

}  // namespace
}  // namespace ludo
