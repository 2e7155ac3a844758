// The `ludo` program used by keyboard only, against a ludo-server process: a game against the computer
// set up in its dialog and left again, and the profile editor with a typed nickname and a flag chosen
// in the country list by the arrows. Where the focus is, each dump tells (the mark is a node of it).
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <optional>
#include <string>

#include "app/e2e/LudoProcess.h"
#include "server/e2e/ServerProcess.h"

namespace ludo {
namespace {

using testing::ReadJson;
using testing::RunDir;
using testing::RunLudoScript;

struct Focus {
    std::string path;              // of the focused control
    std::array<double, 4> rect{};  // of its mark: x, y, width, height in screen points
};

std::optional<Focus> FocusIn(const std::filesystem::path& dump) {
    const std::string mark = "/FocusMark";
    JTokenPtr nodes = ReadJson(dump)["nodes"];
    for (int32_t i = 0; i < nodes->Count(); ++i) {
        std::string path = nodes[i]["path"]->OptString();
        if (!path.ends_with(mark)) continue;
        Focus f{path.substr(0, path.size() - mark.size())};
        for (int32_t k = 0; k < 4; ++k) f.rect[size_t(k)] = nodes[i]["rect"][k]->OptDouble(0);
        return f;
    }
    return std::nullopt;
}

std::array<double, 4> RectOf(const std::filesystem::path& dump, const std::string& suffix) {
    JTokenPtr nodes = ReadJson(dump)["nodes"];
    std::array<double, 4> r{};
    for (int32_t i = 0; i < nodes->Count(); ++i) {
        if (!nodes[i]["path"]->OptString().ends_with(suffix)) continue;
        for (int32_t k = 0; k < 4; ++k) r[size_t(k)] = nodes[i]["rect"][k]->OptDouble(0);
        break;
    }
    return r;
}

TEST(KeyboardScript, GamesAndTheProfileEditorAreReachedByKeysAlone) {
    auto dir = RunDir("keyboard");
    testing::ServerProcess server((dir / "ludo.db").string(), {}, (dir / "server.log").string());
    ASSERT_GT(server.Port(), 0);
    auto run = RunLudoScript(dir,
                             // the tutorial's own skip (its tips sit above the screens)
                             "until Skip\n"
                             "tap SkipGuide\n"
                             "until \"Pass & Play\"\n"
                             "# vs Computer: the first key shows the focus on the player's icon, the next goes below it\n"
                             "key Down\n"
                             "key Down\n"
                             "dump menu.json\n"
                             "key Return\n"
                             "until \"Your Color\"\n"
                             "# the close button, two players, four players: chosen; the first colour, the next: chosen\n"
                             "key Tab\n"
                             "key Tab\n"
                             "key Tab\n"
                             "key Return\n"
                             "key Tab\n"
                             "key Right\n"
                             "key Return\n"
                             "key Tab\n"
                             "key Tab\n"
                             "key Tab\n"
                             "dump start.json\n"
                             "key Return\n"
                             "until Bot3\n"
                             "key Escape\n"
                             "until \"Leave Game\"\n"
                             "key Tab\n"
                             "key Right\n"
                             "key Return\n"
                             "until \"Pass & Play\"\n"
                             "# back on the menu with its focus where it was: up to the icon, the profile, its Edit\n"
                             "key Up\n"
                             "key Return\n"
                             "until Statistics\n"
                             "key Tab\n"
                             "key Tab\n"
                             "key Tab\n"
                             "key Return\n"
                             "until \"Edit Profile\"\n"
                             "# the close button, then the name field, which takes the typing at once\n"
                             "key Tab\n"
                             "key Tab\n"
                             "key Backspace\nkey Backspace\nkey Backspace\nkey Backspace\nkey Backspace\nkey Backspace\n"
                             "key Backspace\nkey Backspace\nkey Backspace\nkey Backspace\nkey Backspace\n"
                             "key k\nkey e\nkey y\nkey s\n"
                             "type 2027\n"
                             "expect keys2027\n"
                             "key Return\n"
                             "key Tab\n"
                             "key Return\n"
                             "until \"Select Country\"\n"
                             "wait 5\n"
                             "# Tab comes into the list at the chosen flag (the first); two rows down, one right\n"
                             "key Tab\n"
                             "key Tab\n"
                             "key Down\n"
                             "key Down\n"
                             "key Right\n"
                             "key Return\n"
                             "key Tab\n"
                             "dump ok.json\n"
                             "key Return\n"
                             "# from the flag button down past the avatars to Save\n"
                             "key Down\n"
                             "key Down\n"
                             "key Down\n"
                             "dump save.json\n"
                             "key Return\n"
                             "until keys2027\n"
                             "# the profile again, focus back on Edit: the list shows the saved flag chosen\n"
                             "key Return\n"
                             "until \"Edit Profile\"\n"
                             "key Tab\n"
                             "key Tab\n"
                             "key Tab\n"
                             "key Return\n"
                             "until \"Select Country\"\n"
                             "wait 5\n"
                             "key Tab\n"
                             "key Tab\n"
                             "dump saved.json\n"
                             "# far down the list: it scrolls to keep the focus in sight\n"
                             "key Down\nkey Down\nkey Down\nkey Down\nkey Down\nkey Down\nkey Down\nkey Down\nkey Down\nkey Down\n"
                             "dump scrolled.json\n"
                             "quit\n",
                             {"--lang", "en", "--server", "ws://127.0.0.1:" + std::to_string(server.Port()) + "/"});
    ASSERT_EQ(run.status, 0) << run.errors;
    struct Case {
        const char* dump;
        const char* focused;  // the end of the focused control's path
    };
    const Case cases[] = {
        {"menu.json", "MainBoard/Modes/BtnAI"},
        {"start.json", "ComputerEnterDialog/Frame/BtnStart"},
        {"ok.json", "SelectCountryDialog/Frame/BtnOk"},
        {"save.json", "UserEditDialog/Frame/Content/BtnSave"},
        {"saved.json", "SelectCountryDialog/Frame/View/Content/CountryItem"},
        {"scrolled.json", "SelectCountryDialog/Frame/View/Content/CountryItem"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dump);
        std::optional<Focus> f = FocusIn(dir / c.dump);
        ASSERT_TRUE(f);
        EXPECT_TRUE(f->path.ends_with(c.focused)) << f->path;
    }
    // The saved flag is the third row's second (the mark rings it, 6 points out), chosen before.
    std::optional<Focus> saved = FocusIn(dir / "saved.json");
    std::array<double, 4> first = RectOf(dir / "saved.json", "View/Content/CountryItem");
    EXPECT_NEAR(saved->rect[0] + 6, first[0] + 79, 1);
    EXPECT_NEAR(saved->rect[1] + 6, first[1] + 2 * 64, 1);
    // Ten rows further down, the list has scrolled the cell into sight.
    std::optional<Focus> scrolled = FocusIn(dir / "scrolled.json");
    std::array<double, 4> view = RectOf(dir / "scrolled.json", "SelectCountryDialog/Frame/View");
    EXPECT_GE(scrolled->rect[1] + 6, view[1] - 1);
    EXPECT_LE(scrolled->rect[1] + scrolled->rect[3] - 6, view[1] + view[3] + 1);
    EXPECT_GT(scrolled->rect[1], saved->rect[1] - 1);
}

}  // namespace
}  // namespace ludo
