// The `ludo` program used by keyboard only, against a ludo-server process: the tutorial skipped, a
// game against the computer set up in its dialog and left again (the advertisement after it closed
// too), and the profile editor with a typed nickname and a flag chosen in the country list by the
// arrows. Where the focus is, each dump tells (the mark is a node of it).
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

// Ties a focused control to the place where its mark was drawn. The path tells which control it
// is, except among list cells, whose paths can end alike; there the rectangle tells them apart.
struct Focus {
    std::string path;              // of the focused control
    std::array<double, 4> rect{};  // of its mark: x, y, width, height in screen points
};

// Finds the focus through the mark's own node, which sits directly under the focused control:
// "MainBoard/Modes/BtnAI/FocusMark" gives the path "MainBoard/Modes/BtnAI". The first mark in the
// dump wins, and a dump without one gives nullopt, so callers can tell "nothing focused" from a
// focus at the origin.
std::optional<Focus> FocusIn(const std::filesystem::path& dump) {
    // The leading slash makes the match cover a whole node name, and cutting the same length off
    // the path leaves no trailing slash.
    const std::string mark = "/FocusMark";
    JTokenPtr nodes = ReadJson(dump)["nodes"];
    for (int32_t i = 0; i < nodes->Count(); ++i) {
        std::string path = nodes[i]["path"]->OptString();
        if (!path.ends_with(mark)) continue;
        Focus f{path.substr(0, path.size() - mark.size())};
        // Copied in the dump's order, which CentreX and CentreY rely on: position in 0 and 1, size
        // in 2 and 3.
        for (int32_t k = 0; k < 4; ++k) f.rect[size_t(k)] = nodes[i]["rect"][k]->OptDouble(0);
        return f;
    }
    return std::nullopt;
}

// The rectangle of the n-th shown node whose path ends with `suffix` (0: the first).
std::array<double, 4> RectOf(const std::filesystem::path& dump, const std::string& suffix, int n = 0) {
    JTokenPtr nodes = ReadJson(dump)["nodes"];
    // Stays all zeros when fewer than n + 1 nodes match; the caller gets no other sign of a miss.
    std::array<double, 4> r{};
    for (int32_t i = 0; i < nodes->Count(); ++i) {
        // The count drops only on a matching path, because || skips the second test for the
        // others. With n = 2 the first two matches lower it to 1 and 0 and are passed over, and
        // the third finds 0 and is taken.
        if (!nodes[i]["path"]->OptString().ends_with(suffix) || n-- > 0) continue;
        for (int32_t k = 0; k < 4; ++k) r[size_t(k)] = nodes[i]["rect"][k]->OptDouble(0);
        break;
    }
    return r;
}

// Comparing centres lets a mark be matched to its control even when the two differ in size. A
// rectangle at x 100 with width 40 has its centre at 120.
double CentreX(const std::array<double, 4>& r) { return r[0] + r[2] / 2; }
double CentreY(const std::array<double, 4>& r) { return r[1] + r[3] / 2; }

// One long run does all the key presses and leaves a dump at each point of interest; the checks
// come after the program has ended. Each key starts from the focus the previous one left, so
// adding or dropping a single key shifts everything after it.
TEST(KeyboardScript, GamesAndTheProfileEditorAreReachedByKeysAlone) {
    auto dir = RunDir("keyboard");
    // RunDir has just emptied the folder, so the server starts on a new database and the program
    // on a new data folder, which is why the tutorial comes up first.
    testing::ServerProcess server((dir / "ludo.db").string(), {}, (dir / "server.log").string());
    // Checked before the run because the port becomes part of the --server address.
    ASSERT_GT(server.Port(), 0);
    // The `until` lines hold the keys back until the next screen shows its text, since a key sent
    // too early would go to the old screen. The Backspaces empty the name field first, so that
    // "keys" typed key by key and "2027" typed as text join to exactly keys2027. In the flag list
    // two rows down and one right from the first flag lands on 2 * 5 + 1 = 11.
    auto run = RunLudoScript(dir,
                             "# the tutorial's tips lie above the screens and take the keys: its skip button first\n"
                             "until Skip\n"
                             "key Tab\n"
                             "dump guide.json\n"
                             "key Return\n"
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
                             "# the advertisement after a game lies over the menu and takes the keys: its Close\n"
                             "until \"House advertisement\"\n"
                             "key Tab\n"
                             "dump ad.json\n"
                             "key Return\n"
                             "wait 1\n"
                             "expect-no \"House advertisement\"\n"
                             "# the menu again: the first key shows the focus on the icon, the profile, its Edit\n"
                             "key Down\n"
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
    // Stops here on a failed run, as the dumps read below may then not exist. A run killed at the
    // default limit of 120 seconds also ends here, with a negative status.
    ASSERT_EQ(run.status, 0) << run.errors;
    struct Case {
        const char* dump;
        const char* focused;  // the end of the focused control's path
    };
    // In the order the script writes them. The last two share one ending because the list's cells
    // have the same name: these rows prove only that some cell has the focus, and the rectangles
    // below settle which.
    const Case cases[] = {
        {"guide.json", "ModTip/SkipGuide"},
        {"menu.json", "MainBoard/Modes/BtnAI"},
        {"start.json", "ComputerEnterDialog/Frame/BtnStart"},
        {"ad.json", "House Ad/Close"},
        {"ok.json", "SelectCountryDialog/Frame/BtnOk"},
        {"save.json", "UserEditDialog/Frame/Content/BtnSave"},
        {"saved.json", "SelectCountryDialog/Frame/View/Content/CountryItem"},
        {"scrolled.json", "SelectCountryDialog/Frame/View/Content/CountryItem"},
    };
    for (const Case& c : cases) {
        // Names the dump in a failure message, since the checks in the loop are the same for each
        // case.
        SCOPED_TRACE(c.dump);
        std::optional<Focus> f = FocusIn(dir / c.dump);
        // Ends the whole test when a dump has no mark. The code after the loop dereferences the
        // focus of saved.json and scrolled.json without asking again, so both must stay in the
        // table.
        ASSERT_TRUE(f);
        EXPECT_TRUE(f->path.ends_with(c.focused)) << f->path;
    }
    // The saved flag (the third row's second of five, flag 11) has the focus.
    std::optional<Focus> saved = FocusIn(dir / "saved.json");
    // Counted from 0, so this is the twelfth match. Nodes inside a cell, such as the mark itself,
    // do not end with this suffix and leave the count alone.
    std::array<double, 4> flag11 = RectOf(dir / "saved.json", "View/Content/CountryItem", 11);
    // One point of tolerance allows for rounding in the layout.
    EXPECT_NEAR(CentreX(saved->rect), CentreX(flag11), 1);
    EXPECT_NEAR(CentreY(saved->rect), CentreY(flag11), 1);
    // Ten rows further down, the list has scrolled the cell into sight.
    std::optional<Focus> scrolled = FocusIn(dir / "scrolled.json");
    // The list's visible window; the suffix stops at View, so the content scrolling inside it is
    // not matched.
    std::array<double, 4> view = RectOf(dir / "scrolled.json", "SelectCountryDialog/Frame/View");
    // y grows downwards, so the centre must lie below the window's top edge and above its bottom
    // edge: for a window at y 100 with height 400, between 100 and 500.
    EXPECT_GT(CentreY(scrolled->rect), view[1]);
    EXPECT_LT(CentreY(scrolled->rect), view[1] + view[3]);
    // Without this a focus that never left flag 11 would pass the two checks above, as that cell
    // may be in sight too.
    EXPECT_GT(CentreY(scrolled->rect), CentreY(saved->rect));
}

}  // namespace
}  // namespace ludo
