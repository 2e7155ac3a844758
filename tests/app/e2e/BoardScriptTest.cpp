// The quick game's board (`ludo --ai 2`) driven by `ludo --script`: the taps go through SDL's event
// queue like a real mouse's, the checks read what the program shows, and failures come back as the
// program reports them.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/sdl/SdlTestSupport.h"
#include "app/e2e/LudoProcess.h"
#include "foundation/json/JToken.h"

namespace ludo {
namespace {

using testing::RunDir;
using testing::RunLudoScript;

const std::vector<std::string> kBoard = {"--ai", "2"};

// The dump lists a shown node whose path ends with `suffix`.
bool DumpHas(const std::filesystem::path& file, const std::string& suffix) {
    JTokenPtr nodes = testing::ReadJson(file)["nodes"];
    for (int32_t i = 0; i < nodes->Count(); ++i) {
        std::string path = nodes[i]["path"]->OptString();
        if (path.size() >= suffix.size() && path.compare(path.size() - suffix.size(), suffix.size(), suffix) == 0) return true;
    }
    return false;
}

TEST(BoardScript, TapsReachTheGameAndTheFrameAndTreeAreSaved) {
    auto dir = RunDir("board");
    auto run = RunLudoScript(dir,
                             "# the local player's die, tapped as a mouse would\n"
                             "until Bot1\n"
                             "expect Me\n"
                             "dump before.json\n"
                             "tap PlayerUI0/Content/Dice\n"
                             "dump rolling.json\n"
                             "shot board.png\n"
                             "quit\n"
                             "expect never reached\n",
                             kBoard);
    ASSERT_EQ(run.status, 0) << run.errors;
    EXPECT_TRUE(DumpHas(dir / "before.json", "/GameBoard/PlayerUI0/Content/Dice/Normal"));
    EXPECT_FALSE(DumpHas(dir / "before.json", "/GameBoard/PlayerUI0/Content/Dice/Roll"));
    EXPECT_TRUE(DumpHas(dir / "rolling.json", "/GameBoard/PlayerUI0/Content/Dice/Roll"));
    sdltest::Frame frame((dir / "board.png").string());
    ASSERT_TRUE(frame.Ok());
    EXPECT_EQ(frame.Width(), 540);
    EXPECT_EQ(frame.Height(), 960);
}

TEST(BoardScript, AFailedCheckStopsWithItsLineTheCommandAndTheShownTexts) {
    auto dir = RunDir("failing");
    auto run = RunLudoScript(dir, "until Me\n\nexpect Nobody\ndump after.json\n", kBoard);
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.errors.find("ludo: script.txt:3: expect Nobody\n  no shown text contains \"Nobody\"\n  shown texts:\n"),
              std::string::npos)
        << run.errors;
    // Each shown text with the full path of its node.
    size_t me = run.errors.find("\n    \"Me\"  Menu/");
    ASSERT_NE(me, std::string::npos) << run.errors;
    std::string line = run.errors.substr(me + 1, run.errors.find('\n', me + 1) - me - 1);
    EXPECT_TRUE(line.ends_with("/GameBoard/PlayerUI0/Content/Name")) << line;
    EXPECT_FALSE(std::filesystem::exists(dir / "after.json"));  // nothing after the failure runs
}

TEST(BoardScript, BadLinesAndMissingFilesAreReportedAndFail) {
    struct Case {
        std::string script;
        std::string error;
    };
    const Case cases[] = {
        {"until Me\nwait forever\n", "ludo: script.txt:2: wait forever\n  wait: forever is not a number"},
        {"tap 1 2 3\n", "no node 1 2 3"},  // read as a node path, which the board has not
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        auto dir = RunDir("unreadable");
        auto run = RunLudoScript(dir, c.script, kBoard);
        EXPECT_EQ(run.status, 1);
        EXPECT_NE(run.errors.find(c.error), std::string::npos) << run.errors;
    }
    auto dir = RunDir("missing");
    auto run = RunLudoScript(dir, "", {"--script", "elsewhere.txt"});
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.errors.find("elsewhere.txt: cannot read the file"), std::string::npos) << run.errors;
}

TEST(BoardScript, ABadArgumentToScriptIsAUsageError) {
    auto dir = RunDir("usage");
    auto run = RunLudoScript(dir, "quit\n", {"--script"});
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.errors.find("--script needs a file"), std::string::npos) << run.errors;
}

}  // namespace
}  // namespace ludo
