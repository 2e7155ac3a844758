/*
 * Checks the records that carry players, levels and tables, mostly by parsing a small JSON text
 * and reading the result. Player records read leniently: a missing or mistyped member gives a
 * default and raises nothing. A desk is stricter: its id, state, mode, turn and players must have
 * the right kind or the constructor throws JInvalidTypeException, while bet, result and moveList
 * fall back. Whether the seats of a desk make sense is a separate question, answered by CheckSeats
 * after construction.
 */
#include <gtest/gtest.h>

#include <string>

#include "game/records/DeskInfo.h"
#include "game/records/Levels.h"
#include "game/records/PlayerInfo.h"

namespace ludo {
namespace {

// A parse failure is reported with its text but does not stop the test, and the null pointer is
// still returned to the caller.
JObjectPtr Obj(std::string_view text) {
    JObjectPtr o = JObject::Parse(text);
    EXPECT_TRUE(o) << text;
    return o;
}

TEST(LevelsTest, ThresholdsGrowAsFiveNNPlusOne) {
    // The size is asserted before anything else because the lines below index the table up to 30.
    ASSERT_EQ(Defines::LevelExps.size(), 31u);
    const int expected[] = {0, 10, 30, 60, 100, 150, 210, 280, 360, 450, 550};
    // Entry n is 5 * n * (n + 1): for n = 10 that is 550, and for the last one, n = 30, it is
    // 4650.
    for (size_t n = 0; n < std::size(expected); ++n) EXPECT_EQ(Defines::LevelExps[n], expected[n]) << n;
    EXPECT_EQ(Defines::LevelExps[29], 4350);
    EXPECT_EQ(Defines::LevelExps[30], 4650);
}

TEST(LevelsTest, GetLevel) {
    struct Case { int exp, level; };
    // The level is the last one whose threshold is reached, so the cases stand in pairs around a
    // threshold: 29 is still level 1 and 30 is level 2. Below zero the level stays 0, and past
    // 4650 it stays 30.
    const Case cases[] = {{-5, 0}, {0, 0}, {9, 0}, {10, 1}, {29, 1}, {30, 2},
                          {4349, 28}, {4350, 29}, {4649, 29}, {4650, 30}, {100000, 30}};
    for (const auto& c : cases) EXPECT_EQ(Defines::GetLevel(c.exp), c.level) << c.exp;
}

TEST(PlayerInfoTest, ExpValueFillsAgainstTheNextLevelsTotal) {
    struct Case { int exp; float value; int level; };
    // The experience above the current level's threshold is divided by the next level's whole
    // threshold, not by the gap between the two. With 15 the level is 1 and the value (15 - 10) /
    // 30; with 29 it is 19 / 30, so the bar is not full just before the level changes. At level 30
    // there is no next threshold and the value is 1.
    const Case cases[] = {{0, 0.0f, 0},         {15, 5.0f / 30, 1},     {29, 19.0f / 30, 1},
                          {4649, 299.0f / 4650, 29}, {4650, 1.0f, 30}, {9999, 1.0f, 30},
                          {-5, 0.0f, 0}};
    for (const auto& c : cases) {
        PlayerInfo p;
        p.Exp = c.exp;
        // No experience gives this level, so the check below proves that ExpValue wrote the field.
        p.Level = -1;
        EXPECT_NEAR(p.ExpValue(), c.value, 1e-5) << c.exp;
        EXPECT_EQ(p.Level, c.level) << "reading the bar refreshes the level, exp " << c.exp;
    }
}

TEST(PlayerInfoTest, ReadsEveryMemberLeniently) {
    struct Case {
        const char* json;
        int id;
        const char* name;
        int exp, level, country;
        bool vip;
    };
    // The level is worked out from exp and not read: 100 gives level 4, and the text "15" gives
    // level 1. The fraction 1.9 is cut to 1, and the text "TRUE" counts as true while "yes" does
    // not.
    const Case cases[] = {
        {R"({"id":7,"name":"Ann","avatar":3,"exp":100,"country":44,"vip":true})", 7, "Ann", 100, 4, 44, true},
        {"{}", -1, "", 0, 0, 0, false},
        // Mistyped members give their defaults; a number in a text is read as that number.
        {R"({"id":"x","name":5,"exp":"15","country":null,"vip":"yes"})", -1, "5", 15, 1, 0, false},
        {R"({"id":1.9,"vip":"TRUE"})", 1, "", 0, 0, 0, true},
    };
    for (const auto& c : cases) {
        PlayerInfo p(Obj(c.json));
        EXPECT_EQ(p.ID, c.id) << c.json;
        EXPECT_EQ(p.Name, c.name) << c.json;
        EXPECT_EQ(p.Exp, c.exp) << c.json;
        EXPECT_EQ(p.Level, c.level) << c.json;
        EXPECT_EQ(p.Country, c.country) << c.json;
        EXPECT_EQ(p.IsVIP, c.vip) << c.json;
    }
}

TEST(PlayerInfoTest, AvatarIsTheRawValue) {
    EXPECT_EQ(PlayerInfo(Obj(R"({"avatar":3})")).Avatar->AsInt(), 3);
    EXPECT_EQ(PlayerInfo(Obj(R"({"avatar":"http://a/b.png"})")).Avatar->AsString(), "http://a/b.png");
    // A missing avatar is a token of kind None and not a null pointer, so it can be asked for its
    // kind without a null check.
    JTokenPtr missing = PlayerInfo(Obj("{}")).Avatar;
    ASSERT_TRUE(missing);
    EXPECT_TRUE(missing->IsNone());
}

TEST(PlayerInfoTest, ToJsonWritesTheStoredKeysInOrder) {
    // The members come in reverse order, so the expected text proves that the order is set by
    // ToJson and not by the input. The level is not written, as it follows from exp.
    PlayerInfo p(Obj(R"({"vip":true,"country":3,"exp":60,"avatar":"u","name":"Bo","id":9})"));
    EXPECT_EQ(p.ToJson()->ToString(), R"({"id":9,"name":"Bo","avatar":"u","exp":60,"country":3,"vip":true})");
    // A record without an avatar writes it as null and reads back the same.
    PlayerInfo empty(Obj("{}"));
    std::string text = empty.ToJson()->ToString();
    EXPECT_EQ(text, R"({"id":-1,"name":"","avatar":null,"exp":0,"country":0,"vip":false})");
    PlayerInfo again(Obj(text));
    EXPECT_EQ(again.ToJson()->ToString(), text);
}

TEST(FullPlayerInfoTest, StatisticsAndTotalGame) {
    FullPlayerInfo f(Obj(R"({"id":2,"win":3,"lose":2,"escape":4,"rank2Win":1,"rank4Win":2,
                            "totalEarn":5000,"pawnsCapture":17})"));
    EXPECT_EQ(f.ID, 2);
    EXPECT_EQ(f.Win, 3);
    EXPECT_EQ(f.Lose, 2);
    EXPECT_EQ(f.Escape, 4);
    EXPECT_EQ(f.Rank2Win, 1);
    EXPECT_EQ(f.Rank4Win, 2);
    EXPECT_EQ(f.TotalEarn, 5000);
    EXPECT_EQ(f.PawnsCapture, 17);
    // 3 wins and 2 losses make 5; counting the 4 escapes would give 9.
    EXPECT_EQ(f.TotalGame(), 5) << "escapes are not counted";
    FullPlayerInfo none(Obj(R"({"win":"many"})"));
    EXPECT_EQ(none.Win, 0);
    EXPECT_EQ(none.TotalGame(), 0);
}

TEST(DeskPlayerInfoTest, FromJsonWithDefaults) {
    DeskPlayerInfo full(Obj(R"({"id":5,"name":"Cy","index":2,"online":true,"robot":true,
                                "stepUsed":9,"state":3,"nowDice":6})"));
    EXPECT_EQ(full.ID, 5);
    EXPECT_EQ(full.Name, "Cy");
    EXPECT_EQ(full.Index, 2);
    EXPECT_TRUE(full.Online);
    EXPECT_TRUE(full.Robot);
    EXPECT_EQ(full.StepUsed, 9);
    EXPECT_EQ(full.State, 3);
    EXPECT_EQ(full.NowDice, 6);
    // The member "robot" sets Robot alone; LocalRobot is set through the constructor for offline
    // seats, tested below.
    EXPECT_FALSE(full.LocalRobot);

    DeskPlayerInfo bare(Obj("{}"));
    EXPECT_EQ(bare.Index, 0);
    EXPECT_FALSE(bare.Online);
    EXPECT_FALSE(bare.Robot);
    EXPECT_EQ(bare.StepUsed, 0) << "a resumed turn then shows the full 15 s";
    EXPECT_EQ(bare.State, 0);
    EXPECT_EQ(bare.NowDice, 0);
}

TEST(DeskPlayerInfoTest, OfflineSeat) {
    DeskPlayerInfo seat(1, "Bot1", true);
    EXPECT_EQ(seat.Index, 1);
    EXPECT_EQ(seat.Name, "Bot1");
    EXPECT_TRUE(seat.LocalRobot);
    EXPECT_EQ(seat.State, 1);
    EXPECT_EQ(seat.NowDice, 0);
    // An offline seat has the same -1 that a player record without an id gets.
    EXPECT_EQ(seat.ID, -1);
    ASSERT_TRUE(seat.Avatar);
    EXPECT_EQ(seat.Avatar->ToString(), "0");
    // A text "0" might print the same, so the kind is checked as well.
    EXPECT_TRUE(seat.Avatar->IsNumber());
}

// The table that several desk tests start from. moveList holds four steps per seat in seat order,
// so index 8 is the first piece of seat 2 and index 15 the last piece of seat 3. The test of
// strict members finds its snippets by exact text, so a change of spacing, order or value here can
// break its cases.
constexpr const char* kDesk = R"({"id":"123456","state":1,"mode":1,"bet":250,"result":0,"nowIndex":2,
    "myPlayer":{"id":11,"name":"Me","index":2},
    "players":[{"id":10,"index":0},{"id":12,"index":1,"robot":true},{"id":11,"index":2},{"id":13,"index":3}],
    "moveList":[0,0,0,0, 1,5,0,0, 57,0,0,0, 0,0,0,9]})";

TEST(DeskInfoTest, ReadsAFullDesk) {
    DeskInfo d(Obj(kDesk));
    EXPECT_EQ(d.id, "123456");
    EXPECT_EQ(d.state, GameState::Start);
    EXPECT_EQ(d.mode, OnlineGameMode::Rank4);
    EXPECT_EQ(d.bet, 250);
    EXPECT_EQ(d.result, GameResult::None);
    EXPECT_EQ(d.nowIndex, 2);
    ASSERT_TRUE(d.myPlayer);
    EXPECT_EQ(d.myPlayer->ID, 11);
    EXPECT_EQ(d.myPlayer->Index, 2);
    ASSERT_EQ(d.players.size(), 4u);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(d.players[static_cast<size_t>(i)]->Index, i);
    EXPECT_TRUE(d.players[1]->Robot);
    // mvList is optional and is dereferenced below, so its absence has to stop the test.
    ASSERT_TRUE(d.mvList);
    EXPECT_EQ(d.mvList->size(), 16u);
    EXPECT_EQ((*d.mvList)[8], 57);
    EXPECT_EQ((*d.mvList)[15], 9);
}

TEST(DeskInfoTest, LenientMembers) {
    struct Case { const char* json; int bet; GameResult result; bool hasMoves; };
    // These members are the ones a desk cannot do without, so the cases vary the others. A case
    // text that is not empty begins with a comma because it is glued on behind nowIndex.
    const char* base = R"("id":"1","state":2,"mode":0,"myPlayer":{},"players":[],"nowIndex":0)";
    // An empty moveList still counts as present, while null or an object counts as absent.
    const Case cases[] = {
        {"", 0, GameResult::None, false},
        {R"(,"bet":"x","result":"y","moveList":{"a":1})", 0, GameResult::None, false},
        {R"(,"moveList":null)", 0, GameResult::None, false},
        {R"(,"result":2,"moveList":[])", 0, static_cast<GameResult>(2), true},  // carried as received
        {R"(,"result":5,"bet":50)", 50, GameResult::Leave, false},
    };
    for (const auto& c : cases) {
        std::string text = std::string("{") + base + c.json + "}";
        DeskInfo d(Obj(text));
        EXPECT_EQ(d.bet, c.bet) << text;
        EXPECT_EQ(d.result, c.result) << text;
        EXPECT_EQ(d.mvList.has_value(), c.hasMoves) << text;
        EXPECT_TRUE(d.players.empty());
    }
}

TEST(DeskInfoTest, StrictMembersRaiseTheTokenError) {
    // The snippet in remove is replaced by replaceWith, which is empty where the member is to be
    // dropped, and message is searched for inside the error text. Array elements have no key, so
    // the last two messages carry no name. A number written as text is refused here, unlike in a
    // player record, where exp "15" reads as 15.
    struct Case { const char* remove; const char* replaceWith; const char* message; };
    // Each case spoils one member of a valid desk; the error names the operation, the kind and the key.
    const Case cases[] = {
        {R"("id":"123456",)", "", R"(Try to do AsString() on None token! (name="id"))"},
        {R"("id":"123456",)", R"("id":5,)", R"(Try to do AsString() on Number token! (name="id"))"},
        {R"("state":1,)", "", R"(Try to do AsInt() on None token! (name="state"))"},
        {R"("mode":1,)", R"("mode":"1",)", R"(Try to do AsInt() on String token! (name="mode"))"},
        {R"("nowIndex":2,)", "", R"(Try to do AsInt() on None token! (name="nowIndex"))"},
        {R"("myPlayer":{"id":11,"name":"Me","index":2},)", "", R"(Try to do AsObject() on None token! (name="myPlayer"))"},
        {R"("myPlayer":{"id":11,"name":"Me","index":2},)", R"("myPlayer":[],)", R"(Try to do AsObject() on Array token! (name="myPlayer"))"},
        {R"({"id":13,"index":3})", "7", "Try to do AsObject() on Number token!"},
        {R"(0,0,0,9])", R"(0,0,0,"9"])", "Try to do AsInt() on String token!"},
    };
    for (const auto& c : cases) {
        std::string text = kDesk;
        size_t at = text.find(c.remove);
        // Stops when the snippet is no longer in kDesk, since replace throws for a position of
        // npos.
        ASSERT_NE(at, std::string::npos) << c.remove;
        text.replace(at, std::string_view(c.remove).size(), c.replaceWith);
        try {
            DeskInfo d(Obj(text));
            // Reached only when the constructor did not throw; an exception of another type is not
            // caught here and fails the test by itself.
            ADD_FAILURE() << "no error for " << text;
        } catch (const JInvalidTypeException& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
    }
    // "players" missing altogether.
    std::string noPlayers = kDesk;
    // 9 is the length of the key with its quotes. Renaming the key keeps the JSON valid, so the
    // exception comes from the missing member and not from the text.
    noPlayers.replace(noPlayers.find(R"("players")"), 9, R"("others")");
    EXPECT_THROW(DeskInfo(Obj(noPlayers)), JInvalidTypeException);
}

}  // namespace
}  // namespace ludo

namespace ludo {
namespace {

TEST(DeskInfoTest, OnlyTablesWithSeatsInOrderCanBeSatAt) {
    struct Case { const char* name; const char* members; bool ok; };
    // The entry at position i must carry index i, so both a swap and a repeat fail. myPlayer and
    // nowIndex must each name a seat in the list: with two players 2 is one too far, and -1 is no
    // seat at all.
    const Case cases[] = {
        {"two seats in order", R"("myPlayer":{"index":1},"players":[{"index":0},{"index":1}],"nowIndex":0)", true},
        {"no players", R"("myPlayer":{"index":0},"players":[],"nowIndex":0)", false},
        {"five players", R"("myPlayer":{"index":0},"players":[{"index":0},{"index":1},{"index":2},{"index":3},{"index":4}],"nowIndex":0)", false},
        {"seats out of order", R"("myPlayer":{"index":0},"players":[{"index":1},{"index":0}],"nowIndex":0)", false},
        {"a seat twice", R"("myPlayer":{"index":0},"players":[{"index":0},{"index":0}],"nowIndex":0)", false},
        {"this player at no seat", R"("myPlayer":{"index":2},"players":[{"index":0},{"index":1}],"nowIndex":0)", false},
        {"the turn at no seat", R"("myPlayer":{"index":0},"players":[{"index":0},{"index":1}],"nowIndex":-1)", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The strict members have the right kinds in each case, so construction succeeds and the
        // verdict is left to CheckSeats.
        DeskInfo desk(JObject::Parse(std::string(R"({"id":"1","state":0,"mode":0,)") + c.members + "}"));
        Result<> seats = CheckSeats(desk);
        EXPECT_EQ(seats.Ok(), c.ok) << (seats ? "" : seats.Error());
    }
}

}  // namespace
}  // namespace ludo
