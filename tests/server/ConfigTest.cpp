/*
 * Checks how server settings are read from a file and a command line, and which inputs are
 * refused. Each case parses into a fresh ServerConfig, so no value carries over from one to the
 * next.
 */
#include <gtest/gtest.h>

#include "foundation/core/TempDir.h"
#include "server/core/ServerConfig.h"

namespace ludo {
namespace {

TEST(ServerConfigTest, CommandLineOverridesTheFile) {
    testing::TempDir dir;
    // The file mixes a comment, a blank line, and keys with and without spaces around the equals
    // sign. All must be accepted.
    testing::WriteFile(dir / "s.conf", "# comment\nport = 4000\nrobot-wait=3\n\nturn-seconds = 20\n");
    ServerConfig c;
    // Both forms, with an equals sign and with a separate value, are used. The port is 4000 in the
    // file and 0 here, so 0 must win as a real value and not count as unset.
    auto parsed = c.Parse({"--config", dir / "s.conf", "--port=0", "--robot-think-ms", "0"});
    ASSERT_TRUE(parsed) << parsed.Error();
    EXPECT_EQ(c.port, 0);
    EXPECT_EQ(c.robotWait, 3);
    EXPECT_EQ(c.turnSeconds, 20);
    EXPECT_EQ(c.robotThinkMs, 0);
}

TEST(ServerConfigTest, RefusesWhatItCannotUse) {
    testing::TempDir dir;
    testing::WriteFile(dir / "bad.conf", "port 4000\n");
    struct Case {
        std::vector<std::string> args;
        std::string fragment;
    };
    // The probe and drop times are each valid alone and fail only as a pair, since a drop after 10
    // would come before a probe after 30. The sixteen-character secret is just long enough, so it
    // fails only for lack of a provider.
    const std::vector<Case> cases = {
        {{"--port", "70000"}, "port"},
        {{"--port", "12ab"}, "port"},
        {{"--colour", "red"}, "unknown setting"},
        {{"--turn-seconds"}, "missing value"},
        {{"stray"}, "unexpected"},
        {{"--sync", "sometimes"}, "sync"},
        {{"--probe-after", "30", "--drop-after", "10"}, "drop-after"},
        {{"--config", dir / "bad.conf"}, "key=value"},
        {{"--config", dir / "missing.conf"}, "cannot read"},
        {{"--account-secret", "short-secret"}, "at least 16"},
        {{"--grant-secret", "short-grant"}, "at least 16"},
        {{"--account-provider", "zuvo"}, "go together"},
        {{"--account-secret", "0123456789abcdef"}, "go together"},
        {{"--session-days", "0"}, "session-days"},
    };
    for (const auto& c : cases) {
        ServerConfig cfg;
        auto parsed = cfg.Parse(c.args);
        EXPECT_FALSE(parsed) << c.args[0];
        const std::string& error = parsed.Error();
        EXPECT_NE(error.find(c.fragment), std::string::npos) << error;
        // A refused secret is not echoed back.
        if (c.args[0].find("secret") != std::string::npos) {
            EXPECT_EQ(error.find(c.args[1]), std::string::npos) << error;
        }
    }
}

}  // namespace
}  // namespace ludo
