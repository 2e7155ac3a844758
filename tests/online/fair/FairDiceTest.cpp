/*
 * Checks that a dice face is a repeatable function of a secret seed, the table id, the seats'
 * client seeds and the roll number, and that a finished record can be checked against them
 * afterwards. MakeRecord plays the server: it commits to a seed, draws the faces and writes down
 * the rolls. The tests then verify that record as it stands, after a change to it, and after a
 * trip through JSON. Fixed seeds keep the drawn faces the same on each run; only the last test
 * asks for fresh random seeds.
 */
#include "online/fair/FairDice.h"

#include <gtest/gtest.h>

#include <map>

namespace ludo::testing {
namespace {

using FairDice::Drawer;
using FairDice::Record;
using FairDice::Seed;

Seed TestSeed(unsigned char fill) {
    Seed s{};
    // The cast keeps the low eight bits, so the bytes may wrap. TestSeed(3) begins 3, 10, 17, and
    // another fill gives another seed.
    for (size_t i = 0; i < s.size(); ++i) s[i] = static_cast<unsigned char>(fill + i * 7);
    return s;
}

// A finished table as the server would record it: `count` rolls, every fourth from a cheat table.
Record MakeRecord(int count) {
    Record r;
    Seed seed = TestSeed(3);
    r.table = "10000007";
    r.clientSeeds = {"0123456789abcdef", "", "FEDCBA9876543210aa", ""};
    r.diceCommit = FairDice::Commit(seed);
    r.diceSeed = FairDice::Hex(seed);
    Drawer draw(seed, r.table, r.clientSeeds);
    for (int i = 1; i <= count; ++i) {
        // Rolls 4, 8, 12 and 16 use cheat tables 1, 2, 3 and 0, then the cycle repeats; the rolls
        // between them use NoCheat. The face is drawn from the same table that is recorded,
        // otherwise the honest record would not verify.
        int cheat = i % 4 == 0 ? (i / 4) % 4 : FairDice::NoCheat;
        r.rolls.push_back({i, i % 4, cheat, draw.Face(i, FairDice::Faces(cheat))});
    }
    return r;
}

TEST(FairDiceTest, KnownVectorsGiveTheirFaces) {
    EXPECT_EQ(FairDice::CheckKnownVectors(), "");
    // Each vector is also recomputed here step by step, so a failure names the table and roll. The
    // seed must parse before it is dereferenced, hence the ASSERT.
    for (const auto& v : FairDice::KnownVectors()) {
        auto seed = FairDice::ParseSeed(v.seed);
        ASSERT_TRUE(seed) << v.seed;
        EXPECT_EQ(FairDice::Commit(*seed), v.commit);
        EXPECT_EQ(Drawer(*seed, v.table, v.clientSeeds).Face(v.roll, FairDice::Faces(v.cheat)), v.face)
            << "table " << v.table << " roll " << v.roll;
    }
}

TEST(FairDiceTest, DrawTextNamesTableRollAndSeatSeeds) {
    Drawer draw(TestSeed(0), "482915", std::vector<std::string>{"a1b2c3d4e5f60718", "", "ffffffffffffffff"});
    // The seat without a seed still keeps its place between two commas. Without that, the seeds of
    // later seats would move up and the text would no longer tell which seat gave which seed.
    EXPECT_EQ(draw.Message(12), "482915:12:a1b2c3d4e5f60718,,ffffffffffffffff");
    EXPECT_EQ(Drawer(TestSeed(0), "7", std::vector<std::string>{}).Message(1), "7:1:");
}

// Each table's faces come up evenly: Pearson's statistic stays below its 0.001 critical value.
TEST(FairDiceTest, EveryTableIsUniformOverManyRolls) {
    struct Case {
        int cheat;
        double critical;  // chi-square, p = 0.001, faces - 1 degrees of freedom
    };
    // 20.515 belongs to five degrees of freedom, the six faces of a plain die; 13.816 belongs to
    // two, the three faces of a cheat table. A table with another number of faces needs another
    // critical value.
    const Case cases[] = {{FairDice::NoCheat, 20.515}, {0, 13.816}, {1, 13.816}, {2, 13.816}, {3, 13.816}};
    const int rolls = 60000;
    for (const Case& c : cases) {
        Drawer draw(TestSeed(uint8_t(40 + c.cheat)), "10000001", std::vector<std::string>{"00112233445566778899", ""});
        auto faces = FairDice::Faces(c.cheat);
        std::map<int, int> counts;
        for (int r = 1; r <= rolls; ++r) ++counts[draw.Face(r, faces)];
        ASSERT_EQ(counts.size(), faces.size()) << "cheat " << c.cheat;
        double expected = double(rolls) / double(faces.size()), chi2 = 0;
        // With 10000 expected, a face seen 10100 times adds 100 * 100 / 10000 = 1. The lookup
        // counts[f] yields 0 for a face that never came, which adds the full 10000 and fails the
        // test.
        for (int f : faces) chi2 += (counts[f] - expected) * (counts[f] - expected) / expected;
        EXPECT_LT(chi2, c.critical) << "cheat " << c.cheat;
    }
}

TEST(FairDiceTest, HonestRecordVerifies) {
    Record r = MakeRecord(200);
    FairDice::Check check = FairDice::Verify(r);
    EXPECT_TRUE(check.ok) << check.why;
    // A client that was away for a while saw only some of the rolls.
    r.rolls.erase(r.rolls.begin() + 10, r.rolls.begin() + 50);
    // Rolls 11 to 50 are gone and 160 remain. The gap does no harm because a face is drawn from
    // its own roll number, not from the rolls before it.
    EXPECT_TRUE(FairDice::Verify(r).ok);
}

TEST(FairDiceTest, TamperingIsDetectedAtTheRollItTouches) {
    struct Case {
        const char* name;
        void (*tamper)(Record&);
        // 0 means the fault lies in the record itself, such as a seed that does not fit its
        // commitment, and not in one of the rolls.
        int64_t failedRoll;  // -1: any roll (which one depends on the draw)
    };
    // Index n holds roll n + 1, so rolls[16] is roll 17. The step face % 6 + 1 turns 6 into 1 and
    // 3 into 4, so the face always changes. Roll 8 was made with cheat (8 / 4) % 4 = 2. In the
    // repeated case the 31st entry also becomes roll 30, the number then reported.
    const Case cases[] = {
        {"face of roll 17", [](Record& r) { r.rolls[16].face = r.rolls[16].face % 6 + 1; }, 17},
        {"table of roll 8", [](Record& r) { r.rolls[7].cheat = 3; }, 8},  // high dice recorded as low
        {"revealed seed", [](Record& r) { r.diceSeed[5] = r.diceSeed[5] == '0' ? '1' : '0'; }, 0},
        {"seed and commitment swapped for another pair",
         [](Record& r) {
             // The new seed and commitment agree with each other, so the swap shows only in the
             // faces.
             Seed other = TestSeed(9);
             r.diceSeed = FairDice::Hex(other);
             r.diceCommit = FairDice::Commit(other);
         },
         -1},
        {"commitment", [](Record& r) { r.diceCommit[0] = r.diceCommit[0] == 'a' ? 'b' : 'a'; }, 0},
        {"client seed", [](Record& r) { r.clientSeeds[0][3] = r.clientSeeds[0][3] == '3' ? '4' : '3'; }, -1},
        {"robot seat given a seed", [](Record& r) { r.clientSeeds[1] = "0000000000000000"; }, -1},
        {"table id", [](Record& r) { r.table = "10000008"; }, -1},
        {"roll numbers repeated", [](Record& r) { r.rolls[30].roll = r.rolls[29].roll; }, 30},
        {"seed not hex", [](Record& r) { r.diceSeed = "zz"; }, 0},
        {"client seed too short", [](Record& r) { r.clientSeeds[2] = "abc"; }, 0},
    };
    for (const Case& c : cases) {
        // A fresh record for each case keeps the changes apart. A wrong draw can still hit the
        // recorded face by chance, so the cases marked -1 need many rolls for one of them to
        // differ.
        Record r = MakeRecord(60);
        c.tamper(r);
        FairDice::Check check = FairDice::Verify(r);
        EXPECT_FALSE(check.ok) << c.name;
        EXPECT_FALSE(check.why.empty()) << c.name;
        if (c.failedRoll >= 0) {
            EXPECT_EQ(check.failedRoll, c.failedRoll) << c.name;
        } else {
            EXPECT_GE(check.failedRoll, 1) << c.name;
        }
    }
}

TEST(FairDiceTest, RecordJsonRoundTrips) {
    // Nine rolls include the cheat rolls 4 and 8, so entries with and without a cheat make the
    // trip. Roll 1 has none, and its key must be left out.
    Record r = MakeRecord(9);
    JObjectPtr json = FairDice::ToJson(r);
    EXPECT_FALSE(json->Find("rolls")->AsArray()->ItemAt(0)->AsObject()->ContainsKey("cheat"));
    auto back = FairDice::RecordFromJson(JToken::Parse(json->ToString()));
    ASSERT_TRUE(back) << back.Error();
    EXPECT_EQ(back->table, r.table);
    EXPECT_EQ(back->diceSeed, r.diceSeed);
    EXPECT_EQ(back->clientSeeds, r.clientSeeds);
    EXPECT_EQ(back->rolls, r.rolls);
}

TEST(FairDiceTest, MalformedRecordsAreRefusedWithTheirFault) {
    // Each text has one defect, and the error must contain the words beside it. The last one asks
    // for cheat 4, one past the highest table, 3.
    const std::pair<const char*, const char*> cases[] = {
        {"[]", "not a JSON object"},
        {R"({"diceCommit":"a","diceSeed":"b","clientSeeds":[],"rolls":[]})", "\"table\""},
        {R"({"table":"1","diceCommit":"a","diceSeed":"b","rolls":[]})", "\"clientSeeds\""},
        {R"({"table":"1","diceCommit":"a","diceSeed":"b","clientSeeds":[1],"rolls":[]})", "client seed 0"},
        {R"({"table":"1","diceCommit":"a","diceSeed":"b","clientSeeds":[],"rolls":[{"roll":1,"seat":0}]})",
         "roll entry 1"},
        {R"({"table":"1","diceCommit":"a","diceSeed":"b","clientSeeds":[],"rolls":[{"roll":1.5,"seat":0,"face":2}]})",
         "roll entry 1"},
        {R"({"table":"1","diceCommit":"a","diceSeed":"b","clientSeeds":[],"rolls":[{"roll":1,"seat":0,"face":2,"cheat":4}]})",
         "\"cheat\""},
    };
    for (auto [text, fault] : cases) {
        auto r = FairDice::RecordFromJson(JToken::Parse(text));
        ASSERT_FALSE(r) << text;
        EXPECT_NE(r.Error().find(fault), std::string::npos) << r.Error();
    }
}

TEST(FairDiceTest, ClientSeedsAreHexOfBoundedLength) {
    // The accepted length runs from 16 to 64 digits, tested on both sides of each bound. The
    // entries ending in g and in a space have 16 characters, so only the character can be at
    // fault.
    const std::pair<std::string, bool> cases[] = {
        {"0123456789abcdef", true},
        {"0123456789ABCDEF", true},
        {std::string(64, 'f'), true},
        {std::string(15, 'a'), false},
        {std::string(65, 'a'), false},
        {"0123456789abcdeg", false},
        {"", false},
        {"0123456789abcde ", false},
    };
    for (const auto& [text, ok] : cases) EXPECT_EQ(FairDice::IsClientSeed(text), ok) << text;
    // Normalising only lowers the case here; it does not ask for the minimum length, as this text
    // has just eight digits.
    EXPECT_EQ(FairDice::NormalClientSeed("00AbCdEf"), "00abcdef");
    std::string a = FairDice::NewClientSeed(), b = FairDice::NewClientSeed();
    EXPECT_TRUE(FairDice::IsClientSeed(a)) << a;
    EXPECT_EQ(FairDice::NormalClientSeed(a), a);
    EXPECT_NE(a, b);
    auto s1 = FairDice::NewSeed(), s2 = FairDice::NewSeed();
    ASSERT_TRUE(s1 && s2);
    EXPECT_NE(*s1, *s2);
    // s1 is known to hold a seed by now, so a parse that failed could not pass as equal.
    EXPECT_EQ(FairDice::ParseSeed(FairDice::Hex(*s1)), s1);
}

}  // namespace
}  // namespace ludo::testing
