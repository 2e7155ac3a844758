// The tutorial on a fresh install, through `ludo --script`: every tip answered the way it asks,
// from the first to the last, then a second start that goes straight to the menu; and a tutorial
// skipped at its first tip.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/e2e/LudoProcess.h"
#include "foundation/json/JToken.h"
#include "ui/guide/GuideScript.h"

namespace ludo {
namespace {

using testing::ReadJson;
using testing::RunDir;
using testing::RunLudoScript;

std::string Text(std::string_view key) {
    JTokenPtr t = ReadJson(std::filesystem::path(LUDO_SOURCE_DIR) / "assets" / "en" / "ScriptText.json");
    return t[std::string(key)]->OptString("");
}

// The paths of the shown nodes a dump lists.
std::vector<std::string> Shown(const std::filesystem::path& file) {
    std::vector<std::string> out;
    JTokenPtr nodes = ReadJson(file)["nodes"];
    for (int32_t i = 0; i < nodes->Count(); ++i) out.push_back(nodes[i]["path"]->OptString());
    return out;
}

bool Has(const std::vector<std::string>& shown, const std::string& name) {
    for (const std::string& p : shown)
        if (p == name || p.ends_with("/" + name) || p.find("/" + name + "/") != std::string::npos) return true;
    return false;
}

std::string Quoted(const std::string& s) { return "\"" + s + "\""; }

// A second start with the same data folder: the menu, no tutorial game.
void ExpectStraightToTheMenu(const std::filesystem::path& dir) {
    auto run = RunLudoScript(dir, "until " + Quoted(Text("GAME_LOCAL")) + "\nwait 1\ndump second.json\n", {"--lang", "en"});
    ASSERT_EQ(run.status, 0) << run.errors;
    auto second = Shown(dir / "second.json");
    EXPECT_TRUE(Has(second, "MainBoard"));
    EXPECT_FALSE(Has(second, "GameBoard"));
    EXPECT_FALSE(Has(second, "GuideTip"));
}

TEST(GuideScript, RunsFromItsFirstTipToTheWinWithTheTapsTheTipsAsk) {
    std::string script = "until " + Quoted(Text("GUIDE_1")) + "\n";
    for (size_t i = 0; i < GuideScript::Rows.size(); ++i) {
        const GuideRow& row = GuideScript::Rows[i];
        std::string text = row.key.empty() ? std::string() : Text(row.key);
        ASSERT_TRUE(row.key.empty() || !text.empty()) << row.key;
        // A tip without a text is waited for: its row's wait and a little.
        if (i > 0) script += text.empty() ? "wait " + std::to_string(row.wait + 0.3) + "\n" : "until " + Quoted(text) + " 15\n";
        if (row.other == GuideRow::Other::Finish) break;
        script += row.target == GuideTarget::Text ? "tap GuideTip/Box\n" : "tap GuideTip/Finger\n";
    }
    script += "dump last.json\nwait 1.5\ndump done.json\n";
    auto dir = RunDir("guide_whole");
    auto run = RunLudoScript(dir, script, {"--lang", "en"});
    ASSERT_EQ(run.status, 0) << run.errors;

    auto last = Shown(dir / "last.json"), done = Shown(dir / "done.json");
    EXPECT_TRUE(Has(last, "GuideTip"));
    EXPECT_FALSE(Has(last, "SkipGuide")) << "the last tip comes without the skip button";
    EXPECT_FALSE(Has(done, "GuideTip")) << "the finish follows the last tip by itself";
    EXPECT_TRUE(Has(done, "GameBoard"));
    ExpectStraightToTheMenu(dir);
}

TEST(GuideScript, SkippingAtTheFirstTipReturnsToTheMenuForGood) {
    auto dir = RunDir("guide_skip");
    auto run = RunLudoScript(dir,
                             "until " + Quoted(Text("GUIDE_1")) + "\n"
                             "dump tutorial.json\n"
                             "tap SkipGuide\n"
                             "until " + Quoted(Text("GAME_LOCAL")) + " 5\n"
                             "dump menu.json\n",
                             {"--lang", "en"});
    ASSERT_EQ(run.status, 0) << run.errors;
    auto tutorial = Shown(dir / "tutorial.json"), menu = Shown(dir / "menu.json");
    EXPECT_TRUE(Has(tutorial, "GameBoard"));
    EXPECT_TRUE(Has(tutorial, "SkipGuide"));
    EXPECT_TRUE(Has(menu, "MainBoard"));
    EXPECT_FALSE(Has(menu, "GameBoard"));
    EXPECT_FALSE(Has(menu, "SkipGuide"));
    ExpectStraightToTheMenu(dir);
}

}  // namespace
}  // namespace ludo
