/*
 * Plays a game to its end inside the test process, then runs the server program on the same
 * database to export that game's dice record. The printed JSON is parsed and verified, and
 * arguments that name no finished game must make the program fail.
 */
#include <cstdio>

#include "online/fair/FairDice.h"
#include "server/ServerHarness.h"

namespace ludo::testing {
namespace {

// The status is left untouched when popen fails, so the caller presets it to -1.
std::string RunCommand(const std::string& command, int* status) {
    std::string out;
    FILE* p = popen(command.c_str(), "r");
    if (!p) return out;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    *status = pclose(p);
    return out;
}

// The operator's export of a finished table is a record that checks out.
TEST(DiceRecordExportTest, AFinishedTableIsExportedAsACheckableRecord) {
    Harness h;
    TestClient c(h);
    c.LoginGuest();
    c.Join(0, 50);
    c.Ready();
    h.Advance(h.config.robotWait + 0.1);
    const Table* t = h.server->TableOf(c.Account());
    ASSERT_TRUE(t && t->GetPhase() == Table::Phase::Playing);
    // Number and id are copied while the game runs, since the table is gone once it ends.
    int64_t game = t->GameNumber();
    std::string table = t->Id();
    for (int i = 0; i < 200000 && h.server->TableOf(c.Account()); ++i) h.Advance(0.5);
    ASSERT_EQ(h.server->TableOf(c.Account()), nullptr);

    const std::string exe = std::string(LUDO_SERVER_EXE) + " --db " + h.config.db;
    int status = -1;
    std::string out = RunCommand(exe + " --dice-record " + std::to_string(game) + " 2>/dev/null", &status);
    ASSERT_EQ(status, 0) << out;
    auto record = FairDice::RecordFromJson(JToken::Parse(out));
    ASSERT_TRUE(record) << record.Error() << "\n" << out;
    EXPECT_EQ(record->table, table);
    EXPECT_GT(record->rolls.size(), 10u);
    FairDice::Check check = FairDice::Verify(*record);
    EXPECT_TRUE(check.ok) << check.why;

    // The next number was never played, and the other two are no game numbers.
    for (std::string bad : {std::to_string(game + 1), std::string("x"), std::string("-3")}) {
        RunCommand(exe + " --dice-record " + bad + " 2>/dev/null", &status);
        EXPECT_NE(status, 0) << bad;
    }
}

}  // namespace
}  // namespace ludo::testing
