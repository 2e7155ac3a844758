// The program as a player meets it, through `ludo --script` in each language: a fresh install's
// tutorial skipped, the main menu, a game against the computer opened from it, Escape over the board
// asking before leaving, and the answer leading back to the menu. The texts expected are the
// language tables' own.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "app/e2e/LudoProcess.h"
#include "engine/sdl/SdlTestSupport.h"
#include "foundation/json/JToken.h"

namespace ludo {
namespace {

using testing::ReadJson;
using testing::RunDir;
using testing::RunLudoScript;

// One language's texts as the packaged tables give them.
std::map<std::string, std::string> Table(const std::string& lang) {
    std::map<std::string, std::string> out;
    for (const char* file : {"ScriptText.json", "UITemplateText.json"}) {
        JTokenPtr t = ReadJson(std::filesystem::path(LUDO_SOURCE_DIR) / "assets" / lang / file);
        for (const char* key : {"GAME_LOCAL", "UI_GAMEBOARD_1", "UI_GAMEBOARD_2", "GUIDE_1"})
            if (std::string v = t[key]->OptString(""); !v.empty()) out[key] = v;
    }
    return out;
}

struct Shown {
    std::string path, text;
    int x = 0, y = 0, w = 0, h = 0;
};

std::vector<Shown> ReadDump(const std::filesystem::path& file) {
    std::vector<Shown> out;
    JTokenPtr nodes = ReadJson(file)["nodes"];
    for (int32_t i = 0; i < nodes->Count(); ++i) {
        JTokenPtr n = nodes[i];
        JTokenPtr r = n["rect"];
        out.push_back({n["path"]->OptString(), n["text"]->OptString(""), static_cast<int>(r[0]->OptDouble(0)),
                       static_cast<int>(r[1]->OptDouble(0)), static_cast<int>(r[2]->OptDouble(0)), static_cast<int>(r[3]->OptDouble(0))});
    }
    return out;
}

bool HasNode(const std::vector<Shown>& dump, const std::string& name) {
    return std::any_of(dump.begin(), dump.end(), [&](const Shown& s) {
        return s.path.size() >= name.size() + 1 && s.path.compare(s.path.size() - name.size() - 1, std::string::npos, "/" + name) == 0;
    });
}

std::vector<std::string> CodePoints(const std::string& s) {
    std::vector<std::string> out;
    for (size_t i = 0; i < s.size();) {
        size_t n = 1;
        while (i + n < s.size() && (static_cast<unsigned char>(s[i + n]) & 0xC0) == 0x80) ++n;
        out.push_back(s.substr(i, n));
        i += n;
    }
    return out;
}

// A line of full-width characters drawn in the rectangle of a frame: what each character's cell
// holds. A font without the glyphs leaves the cells empty or draws the same box in each, so cells
// of different characters must hold ink, and different ink.
struct GlyphCells {
    std::vector<std::vector<bool>> cells;
    int cellW = 0, cellH = 0;
};

GlyphCells ReadCells(const sdltest::Frame& frame, const Shown& s, size_t count) {
    // The commonest colour is the ground; ink is what stands out from it.
    std::map<int, int> colours;
    for (int y = s.y; y < s.y + s.h; ++y)
        for (int x = s.x; x < s.x + s.w; ++x) {
            sdltest::Rgba p = frame.At(x, y);
            ++colours[(p.r / 16) << 8 | (p.g / 16) << 4 | (p.b / 16)];
        }
    int ground = std::max_element(colours.begin(), colours.end(), [](auto& a, auto& b) { return a.second < b.second; })->first;
    sdltest::Rgba g{((ground >> 8) & 15) * 16 + 8, ((ground >> 4) & 15) * 16 + 8, (ground & 15) * 16 + 8, 255};
    auto ink = [&](int x, int y) {
        sdltest::Rgba p = frame.At(x, y);
        return std::abs(p.r - g.r) + std::abs(p.g - g.g) + std::abs(p.b - g.b) > 120;
    };
    int x0 = s.x + s.w, x1 = s.x, y0 = s.y + s.h, y1 = s.y;
    for (int y = s.y; y < s.y + s.h; ++y)
        for (int x = s.x; x < s.x + s.w; ++x)
            if (ink(x, y)) x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
    GlyphCells out;
    if (x1 < x0 || count == 0) return out;
    out.cellW = (x1 - x0 + 1) / static_cast<int>(count);
    out.cellH = y1 - y0 + 1;
    for (size_t c = 0; c < count; ++c) {
        std::vector<bool> cell;
        for (int y = y0; y <= y1; ++y)
            for (int x = 0; x < out.cellW; ++x) cell.push_back(ink(x0 + static_cast<int>(c) * out.cellW + x, y));
        out.cells.push_back(std::move(cell));
    }
    return out;
}

// 0 for the same ink, 1 for ink in different places.
double Difference(const std::vector<bool>& a, const std::vector<bool>& b) {
    int both = 0, either = 0;
    for (size_t i = 0; i < a.size() && i < b.size(); ++i) {
        both += a[i] && b[i];
        either += a[i] || b[i];
    }
    return either ? 1.0 - static_cast<double>(both) / either : 0;
}

void ExpectGlyphsDrawn(const sdltest::Frame& frame, const Shown& s) {
    SCOPED_TRACE(s.path + " \"" + s.text + "\"");
    std::vector<std::string> chars = CodePoints(s.text);
    GlyphCells g = ReadCells(frame, s, chars.size());
    ASSERT_EQ(g.cells.size(), chars.size()) << "no ink at all";
    for (size_t i = 0; i < chars.size(); ++i) {
        int inked = static_cast<int>(std::count(g.cells[i].begin(), g.cells[i].end(), true));
        EXPECT_GT(inked, g.cellW * g.cellH / 20) << chars[i] << " is blank";
        for (size_t j = i + 1; j < chars.size(); ++j)
            if (chars[i] != chars[j]) {
                EXPECT_GT(Difference(g.cells[i], g.cells[j]), 0.3) << chars[i] << " and " << chars[j] << " look alike";
            }
    }
}

class StartScreenScript : public ::testing::TestWithParam<std::string> {};

TEST_P(StartScreenScript, EscapeOverTheBoardAsksInTheLanguageAndConfirmingLeadsBackToTheStart) {
    const std::string lang = GetParam();
    std::map<std::string, std::string> t = Table(lang), en = Table("en");
    ASSERT_EQ(t.size(), 4u) << "a key is missing from the " << lang << " tables";
    if (lang != "en") {
        ASSERT_NE(t["UI_GAMEBOARD_1"], en["UI_GAMEBOARD_1"]);  // else the check below could not tell the languages apart
        ASSERT_NE(t["UI_GAMEBOARD_2"], en["UI_GAMEBOARD_2"]);
    }
    auto dir = RunDir("start_" + lang);
    std::string script =
        "until \"" + t["GUIDE_1"] + "\"\n"
        "tap SkipGuide\n"
        "until \"" + t["GAME_LOCAL"] + "\"\n"
        "dump start.json\n"
        "tap BtnAI\n"
        "tap BtnStart\n"
        "wait 1\n"
        "dump board.json\n"
        "expect-no \"" + t["GAME_LOCAL"] + "\"\n"
        "key Escape\n"
        "until \"" + t["UI_GAMEBOARD_2"] + "\" 5\n"
        "expect \"" + t["UI_GAMEBOARD_1"] + "\"\n"
        "wait 1\n"
        "shot dialog.png\n"
        "dump dialog.json\n"
        "tap BtnConfirm\n"
        "until \"" + t["GAME_LOCAL"] + "\" 5\n"
        "wait 1\n"
        "expect-no \"" + t["UI_GAMEBOARD_2"] + "\"\n"
        "dump back.json\n";
    auto run = RunLudoScript(dir, script, {"--lang", lang});
    ASSERT_EQ(run.status, 0) << run.errors;

    auto start = ReadDump(dir / "start.json"), board = ReadDump(dir / "board.json"), back = ReadDump(dir / "back.json");
    EXPECT_TRUE(HasNode(start, "MainBoard"));
    EXPECT_FALSE(HasNode(start, "GameBoard"));
    EXPECT_TRUE(HasNode(board, "GameBoard"));
    EXPECT_FALSE(HasNode(board, "MainBoard"));  // covered, so hidden
    EXPECT_TRUE(HasNode(back, "MainBoard"));
    EXPECT_FALSE(HasNode(back, "GameBoard"));
    EXPECT_FALSE(HasNode(back, "CommonDialog"));

    // The dialog over the board, its Chinese drawn glyph by glyph. The question is read: it stands
    // on the dialog's plain ground (the title's banner and the buttons are shaded).
    auto dialog = ReadDump(dir / "dialog.json");
    EXPECT_TRUE(HasNode(dialog, "GameBoard"));
    if (lang == "en") return;
    sdltest::Frame frame((dir / "dialog.png").string());
    ASSERT_TRUE(frame.Ok());
    auto question = std::find_if(dialog.begin(), dialog.end(), [&](const Shown& s) { return s.text == t["UI_GAMEBOARD_2"]; });
    ASSERT_NE(question, dialog.end());
    ExpectGlyphsDrawn(frame, *question);
}

// With a display the window shows and the script keeps to real time; taps still land, scaled from
// the engine's pixels to the window's points by SDL as a real mouse's are.
TEST(DisplayedScript, RunsInRealTimeInAShownWindow) {
    if (testing::XvfbRun().empty()) GTEST_SKIP() << "xvfb-run is not installed";
    auto dir = RunDir("displayed");
    std::map<std::string, std::string> t = Table("en");
    auto start = std::chrono::steady_clock::now();
    auto run = RunLudoScript(dir,
                             "until \"" + t["GUIDE_1"] + "\"\n"
                             "tap SkipGuide\n"
                             "until \"" + t["GAME_LOCAL"] + "\"\n"
                             "tap BtnAI\n"
                             "tap BtnStart\n"
                             "wait 1\n"
                             "key Escape\n"
                             "until \"" + t["UI_GAMEBOARD_2"] + "\" 5\n"
                             "tap BtnConfirm\n"
                             "until \"" + t["GAME_LOCAL"] + "\" 5\n",
                             {"--lang", "en"}, testing::Screen::Display);
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    ASSERT_EQ(run.status, 0) << run.errors;
    EXPECT_GE(seconds, 1.0);  // the wait alone took a second of the clock
}

INSTANTIATE_TEST_SUITE_P(Languages, StartScreenScript, ::testing::Values("zh", "zht", "en"),
                         [](const auto& info) { return info.param; });

}  // namespace
}  // namespace ludo
