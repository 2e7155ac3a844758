/*
 * Exercises the account store on a real SQLite file: logins, session tokens, balance changes,
 * staked games and profile texts. Each storage test gets its own directory with one open store,
 * and reopening that store on the same path stands in for a server restart. Money is checked from
 * two sides, the balance an account shows and the ledger behind it, which is why several tests end
 * by asking for unbalanced accounts. One test works without the fixture and looks at the random
 * number helper alone.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <set>

#include "foundation/core/TempDir.h"
#include "server/core/SessionToken.h"
#include "server/core/Storage.h"

namespace ludo {
namespace {

class StorageTest : public ::testing::Test {
protected:
    void SetUp() override { Reopen(); }
    void Reopen() {
        // The old store is destroyed before the file is opened again, so two stores never hold it
        // at once.
        db.reset();
        Storage::Options o;
        o.path = dir / "s.db";
        o.fullSync = false;
        // The tests calculate from these two amounts, so changing them breaks the expected
        // balances, such as 1000 - 400 = 600.
        o.startCoins = 1000;
        o.startDiamonds = 10;
        auto opened = Storage::Open(o);
        ASSERT_TRUE(opened) << opened.Error();
        db = std::move(opened).Value();
    }
    // The login token is thrown away here; a test that has to match one sets its own with
    // SetTokenHash.
    int64_t NewAccount(const std::string& udid) {
        auto a = db->Login("guest", udid, {"G", int64_t{1}, 0}, SessionToken::Hash(SessionToken::New()));
        EXPECT_TRUE(a);
        return a ? a->id : 0;
    }
    // Declared before db, so it is destroyed after it: the store closes before its directory
    // object goes.
    testing::TempDir dir;
    std::unique_ptr<Storage> db;
};

TEST_F(StorageTest, FirstLoginGrantsTheStartingBalanceOnceThroughTheLedger) {
    bool created = false;
    auto a = db->Login("guest", "dev-1", {"G", int64_t{3}, 5}, SessionToken::Hash("x"), &created);
    ASSERT_TRUE(a);
    EXPECT_TRUE(created);
    EXPECT_EQ(a->coin, 1000);
    EXPECT_EQ(a->diamond, 10);
    // The second login brings another name, yet the stored name stays and no balance is added.
    auto again = db->Login("guest", "dev-1", {"Other", int64_t{1}, 0}, SessionToken::Hash("y"), &created);
    ASSERT_TRUE(again);
    EXPECT_FALSE(created);
    EXPECT_EQ(again->id, a->id);
    EXPECT_EQ(again->name, "G");
    EXPECT_EQ(again->coin, 1000);
    ASSERT_EQ(db->LedgerOf(a->id).size(), 1u);
    EXPECT_EQ(db->LedgerOf(a->id)[0].reason, "grant");
    // The same outside id of another kind is another account.
    auto other = db->Login("acct:zuvo", "dev-1", {"Z", int64_t{1}, 0}, SessionToken::Hash("z"));
    ASSERT_TRUE(other);
    EXPECT_NE(other->id, a->id);
}

TEST_F(StorageTest, OnlyTheLatestTokenMatches) {
    int64_t id = NewAccount("dev-2");
    std::string t1 = SessionToken::New(), t2 = SessionToken::New();
    ASSERT_EQ(t1.size(), 32u);
    EXPECT_NE(t1, t2);
    ASSERT_TRUE(db->SetTokenHash(id, SessionToken::Hash(t1)));
    EXPECT_TRUE(db->TokenMatches(id, SessionToken::Hash(t1)));
    // Setting a hash replaces the previous one, so an account has one valid token at a time.
    ASSERT_TRUE(db->SetTokenHash(id, SessionToken::Hash(t2)));
    EXPECT_FALSE(db->TokenMatches(id, SessionToken::Hash(t1)));
    EXPECT_TRUE(db->TokenMatches(id, SessionToken::Hash(t2)));
    EXPECT_FALSE(db->TokenMatches(id + 100, SessionToken::Hash(t2)));
}

TEST_F(StorageTest, TokensOfAFileFromBeforeTokenLifetimesKeepWorkingForAFullLifetime) {
    int64_t id = NewAccount("dev-old");
    std::string token = SessionToken::New();
    ASSERT_TRUE(db->SetTokenHash(id, SessionToken::Hash(token)));
    // The store is closed first, so the raw connection below changes the table with nobody else
    // using it.
    db.reset();
    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open(std::string(dir / "s.db").c_str(), &raw), SQLITE_OK);
    // Dropping the column recreates the older table layout, which the reopened store has to accept
    // without losing the token.
    ASSERT_EQ(sqlite3_exec(raw, "ALTER TABLE accounts DROP COLUMN token_expires", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(raw);
    Reopen();
    EXPECT_TRUE(db->TokenMatches(id, SessionToken::Hash(token)));
    EXPECT_TRUE(db->Exists("guest", "dev-old"));
    EXPECT_FALSE(db->Exists("guest", "dev-new"));
}

TEST(SessionTokenTest, RandomBelowStaysInRangeAndReachesEveryValue) {
    EXPECT_EQ(SessionToken::RandomBelow(0), std::nullopt);
    EXPECT_EQ(SessionToken::RandomBelow(1), 0);
    std::set<int> seen;
    // With 2000 draws over ten values, the chance of missing one is below 1 in 10 to the 90th, so
    // the size check is stable.
    for (int i = 0; i < 2000; ++i) {
        auto v = SessionToken::RandomBelow(10);
        ASSERT_TRUE(v);
        ASSERT_GE(*v, 0);
        ASSERT_LT(*v, 10);
        seen.insert(*v);
    }
    EXPECT_EQ(seen.size(), 10u);
}

TEST_F(StorageTest, ChangesNeverGoBelowZero) {
    int64_t id = NewAccount("dev-3");
    Balance b;
    EXPECT_EQ(db->Change(id, -400, -3, "spend", &b), Storage::Outcome::Ok);
    EXPECT_EQ(b.coin, 600);
    EXPECT_EQ(b.diamond, 7);
    // Each refusal is one past the edge: 7 - 8 and 600 - 601 both give -1. The balance loaded
    // afterwards is still 600.
    EXPECT_EQ(db->Change(id, 0, -8, "cheat"), Storage::Outcome::Insufficient);
    EXPECT_EQ(db->Change(id, -601, 0, "spend"), Storage::Outcome::Insufficient);
    EXPECT_EQ(db->Change(999, 1, 0, "spend"), Storage::Outcome::NoAccount);
    EXPECT_EQ(db->Load(id)->coin, 600);
    EXPECT_EQ(db->UnbalancedAccounts(), 0);
}

TEST_F(StorageTest, StakesAreAllOrNothingAndThePotGoesToTheWinner) {
    int64_t a = NewAccount("a"), b = NewAccount("b"), poor = NewAccount("p");
    // This leaves 1000 - 900 = 100 coins, too few for the stake of 250.
    ASSERT_EQ(db->Change(poor, -900, 0, "spend"), Storage::Outcome::Ok);
    int64_t who = 0;
    std::vector<int64_t> three = {a, b, poor};
    EXPECT_EQ(db->StartGame(0, 250, 3, three, &who), 0);
    EXPECT_EQ(who, poor);
    EXPECT_EQ(db->Load(a)->coin, 1000);  // nothing taken from the others either

    std::vector<int64_t> two = {a, b};
    int64_t game = db->StartGame(0, 250, 4, two);  // two robots fill the other seats
    ASSERT_GT(game, 0);
    EXPECT_EQ(db->Load(a)->coin, 750);
    EXPECT_EQ(db->HeldStakes(a), 250);
    std::vector<SeatOutcome> out = {{a, true, false, 2}, {b, false, true, 0}};
    // The pot is 4 seats x 250 = 1000 although the two accounts paid only 500 of it, so the winner
    // ends with 750 + 1000 = 1750.
    ASSERT_TRUE(db->FinishGame(game, a, 1000, 4, out, 10));
    auto wa = db->Load(a), lb = db->Load(b);
    EXPECT_EQ(wa->coin, 1750);
    EXPECT_EQ(lb->coin, 750);
    EXPECT_EQ(wa->exp, 10);
    EXPECT_EQ(wa->stats.win, 1);
    EXPECT_EQ(wa->stats.rank4Win, 1);
    EXPECT_EQ(wa->stats.totalEarn, 1000);
    EXPECT_EQ(wa->stats.pawnsCapture, 2);
    // Leaving the game counts as an escape and not as a loss as well.
    EXPECT_EQ(lb->stats.escape, 1);
    EXPECT_EQ(lb->stats.lose, 0);
    EXPECT_EQ(db->HeldStakes(a), 0);
    EXPECT_FALSE(db->FinishGame(game, a, 1000, 4, out, 10)) << "a game is paid once";
    EXPECT_EQ(db->Load(a)->coin, 1750);
    EXPECT_EQ(db->UnbalancedAccounts(), 0);
}

TEST_F(StorageTest, GamesRunningAtAStopAreRefundedAtTheNextStart) {
    int64_t a = NewAccount("a"), b = NewAccount("b");
    std::vector<int64_t> two = {a, b};
    ASSERT_GT(db->StartGame(1, 500, 2, two), 0);
    Reopen();
    // The result counts refunded stakes, not games: one game with two players gives 2.
    EXPECT_EQ(db->RefundUnfinishedGames(), 2);
    EXPECT_EQ(db->Load(a)->coin, 1000);
    EXPECT_EQ(db->Load(b)->coin, 1000);
    EXPECT_EQ(db->LedgerOf(a).back().reason, "refund");
    EXPECT_EQ(db->RefundUnfinishedGames(), 0);
    EXPECT_EQ(db->UnbalancedAccounts(), 0);
}

TEST_F(StorageTest, TextsWithQuotesAreStoredAsData) {
    int64_t id = NewAccount("x'); DROP TABLE accounts; --");
    // Pasted into a statement, these quotes would end the SQL string; the texts must come back
    // unchanged.
    ASSERT_TRUE(db->UpdateProfile(id, "Robert'); --", std::string("http://a/b.png"), 7));
    auto a = db->Load(id);
    EXPECT_EQ(a->name, "Robert'); --");
    EXPECT_EQ(std::get<std::string>(a->avatar), "http://a/b.png");
    EXPECT_EQ(a->country, 7);
}

}  // namespace
}  // namespace ludo
