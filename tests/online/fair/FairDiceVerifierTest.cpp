/*
 * Plays the server's pushes to a verifier and checks the verdict it reaches. Table holds both
 * sides: the secret seed, from which it builds start, roll and reveal pushes, and the client's
 * verifier, which learns that seed only at the reveal. The order is Begin, OnStart, OnRoll for
 * each roll, then OnReveal, which returns a check or nothing when there is no basis for one. The
 * state moves from Committed to Verified or Failed, and stays Idle without a commitment.
 */
#include "online/fair/FairDiceVerifier.h"

#include <gtest/gtest.h>

namespace ludo::testing {
namespace {

using State = FairDiceVerifier::State;

// One table as the pushes show it to the client at seat 1: the commitment, then rolls, then the seed.
struct Table {
    FairDice::Seed seed{};
    std::string id = "10000003";
    std::string mySeed = "aabbccddeeff00112233";
    // Listed by seat, so this client's own seed stands at index 1. It copies mySeed, which
    // therefore has to be declared before it: members are initialised in order of declaration.
    std::vector<std::string> seeds{"", mySeed, "0011223344556677"};
    FairDiceVerifier verifier;

    Table() {
        for (size_t i = 0; i < seed.size(); ++i) seed[i] = static_cast<unsigned char>(200 - i);
        verifier.Begin(id, 1, mySeed);
    }
    // Built from the current members on each call, so a test can change seeds first and get a push
    // that fits the change.
    JObjectPtr Start() const {
        JObjectPtr p = JObject::New();
        p->Add("index", 0);
        p->Add("diceCommit", FairDice::Commit(seed));
        JArrayPtr list = JArray::New();
        for (const auto& s : seeds) list->Add(s);
        p->Add("clientSeeds", JTokenPtr(list));
        return p;
    }
    JObjectPtr RollParam(int64_t roll, int cheat = FairDice::NoCheat, int shift = 0) const {
        int face = FairDice::Drawer(seed, id, seeds).Face(roll, FairDice::Faces(cheat));
        JObjectPtr p = JObject::New();
        // A shift of 0 keeps the drawn face, and 1 to 5 always give a different one. Face 5 with
        // shift 2 becomes (4 + 2) % 6 + 1 = 1.
        p->Add("dice", (face - 1 + shift) % 6 + 1);
        p->Add("roll", roll);
        if (cheat != FairDice::NoCheat) p->Add("cheat", cheat);
        return p;
    }
    JObjectPtr Reveal() const {
        JObjectPtr p = JObject::New();
        p->Add("winner", 1);
        p->Add("diceSeed", FairDice::Hex(seed));
        return p;
    }
};

TEST(FairDiceVerifierTest, EveryRollSeenVerifiesAgainstTheRevealedSeed) {
    Table t;
    t.verifier.OnStart(t.Start());
    EXPECT_EQ(t.verifier.GetState(), State::Committed);
    // Rolls 7, 14, 21 and 28 use cheat tables 3, 2, 1 and 0, so all four are covered among the
    // plain rolls.
    for (int r = 1; r <= 40; ++r) t.verifier.OnRoll(t.RollParam(r, r % 7 == 0 ? r % 4 : FairDice::NoCheat), r % 3);
    // Roll 5 was plain and at seat 5 % 3 = 2, so this push matches the first one exactly. It must
    // not add an entry: the count below stays 40.
    t.verifier.OnRoll(t.RollParam(5), 2);  // the same roll shown twice, alike
    auto check = t.verifier.OnReveal(t.Reveal());
    ASSERT_TRUE(check);
    EXPECT_TRUE(check->ok) << check->why;
    EXPECT_EQ(t.verifier.GetState(), State::Verified);
    EXPECT_EQ(t.verifier.Record().rolls.size(), 40u);
}

TEST(FairDiceVerifierTest, FaultsNameTheFirstRollThatFailed) {
    struct Case {
        const char* name;
        void (*play)(Table&);
        // 0 is for a fault that belongs to no numbered roll.
        int64_t failedRoll;
    };
    const Case cases[] = {
        {"a face other than the seed's",
         [](Table& t) {
             for (int r = 1; r <= 9; ++r) t.verifier.OnRoll(t.RollParam(r, FairDice::NoCheat, r == 6 ? 2 : 0), 0);
         },
         6},
        {"one roll shown with two faces",
         [](Table& t) {
             t.verifier.OnRoll(t.RollParam(3), 0);
             t.verifier.OnRoll(t.RollParam(3, FairDice::NoCheat, 1), 0);
         },
         3},
        {"this device's seed left out",
         [](Table& t) {
             // The second start push and the roll after it both use the changed list, so the faces
             // agree with it. The one thing wrong is that the seed given to Begin is no longer at
             // seat 1.
             t.seeds[1] = "1111111111111111";
             t.verifier.OnStart(t.Start());
             t.verifier.OnRoll(t.RollParam(1), 0);
         },
         0},
        {"a roll without its number",
         [](Table& t) {
             JObjectPtr p = t.RollParam(1);
             p->Remove("roll");
             t.verifier.OnRoll(p, 0);
         },
         0},
    };
    for (const Case& c : cases) {
        Table t;
        t.verifier.OnStart(t.Start());
        c.play(t);
        auto check = t.verifier.OnReveal(t.Reveal());
        ASSERT_TRUE(check) << c.name;
        EXPECT_FALSE(check->ok) << c.name;
        EXPECT_EQ(check->failedRoll, c.failedRoll) << c.name << ": " << check->why;
        EXPECT_EQ(t.verifier.GetState(), State::Failed) << c.name;
    }
}

TEST(FairDiceVerifierTest, ARevealThatDoesNotMatchTheCommitmentFails) {
    Table t;
    t.verifier.OnStart(t.Start());
    t.verifier.OnRoll(t.RollParam(1), 0);
    JObjectPtr reveal = t.Reveal();
    reveal->Add("diceSeed", std::string(64, '0'));
    auto check = t.verifier.OnReveal(reveal);
    ASSERT_TRUE(check);
    EXPECT_FALSE(check->ok);
    // The mismatch is reported against the seed, not against roll 1, although that roll had been
    // seen.
    EXPECT_EQ(check->failedRoll, 0);
}

TEST(FairDiceVerifierTest, TablesWithoutCommitmentOrRevealGiveNoVerdict) {
    Table t;
    JObjectPtr plainStart = JObject::New();
    plainStart->Add("index", 0);
    t.verifier.OnStart(plainStart);
    t.verifier.OnRoll(t.RollParam(1), 0);
    // The reveal carries a seed, but with no commitment from the start there is nothing to hold it
    // against.
    EXPECT_FALSE(t.verifier.OnReveal(t.Reveal()));
    EXPECT_EQ(t.verifier.GetState(), State::Idle);

    Table u;
    u.verifier.OnStart(u.Start());
    JObjectPtr finishOnly = JObject::New();
    finishOnly->Add("winner", 0);
    EXPECT_FALSE(u.verifier.OnReveal(finishOnly));
    // A finish without a seed is no proof of a fault, so the table stays Committed and does not
    // become Failed.
    EXPECT_EQ(u.verifier.GetState(), State::Committed);
}

}  // namespace
}  // namespace ludo::testing
