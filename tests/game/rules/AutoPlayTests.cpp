/*
 * Plays thousands of complete computer games from seeds and checks them in several ways: against
 * the rules stated a second time, against a client that replays the moves, against recorded
 * digests, and against the single loop of PlayGame. A game is made with NewGame, begun with
 * StartGame and advanced by PlayOneStep until Winner is no longer negative. Chance comes from the
 * random source passed in, so the order and number of draws are part of the result, and a draw
 * added or moved in a test changes the games it plays.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <vector>

#include "foundation/time/TimeSource.h"
#include "game/rules/AutoPlay.h"

namespace ludo::Rules {
namespace {

constexpr int RollBound = 5000;  // far beyond any real game (a few hundred rolls)

// Checks one step against the position before it; returns the first fault or "".
std::string CheckStep(const RulesState& before, const RulesState& after, const PlayStep& step) {
    // The table as a whole is checked first, because the comparisons below mean little on a broken
    // one.
    std::string fault = CheckInvariants(after);
    if (!fault.empty()) return fault;
    if (!step.roll.Accepted()) return "a roll was refused in a running game";
    // Only a roll of kind Choose lets a piece move. For the other kinds the check ends here,
    // before the fields of a move that did not happen are read.
    if (step.roll.kind != RollKind::Choose) {
        if (step.move.ok) return "moved without a choice";
        return {};
    }
    const MoveResult& m = step.move;
    if (!m.ok) return "the computer's choice was refused";
    // movable has one bit per piece: a value of 5, binary 0101, offers pieces 0 and 2.
    if (!(step.roll.movable & (1u << m.piece))) return "moved a piece that was not offered";
    const RulesPlayer& mover = before.Players[static_cast<size_t>(m.player)];
    // The start is compared with the position before the step, since in the position after it the
    // piece has already moved, and the target is worked out again from start and die.
    if (m.from != mover.Pieces[static_cast<size_t>(m.piece)].Step || m.to != MoveTarget(m.from, m.dice))
        return "wrong target";
    if (!m.captured.empty() && IsSafeStep(m.to)) return "capture on a safe step";
    // Counted in the earlier position, as the mover itself now stands on the square. Two or more
    // pieces there protect each other, so the count must be exactly one.
    if (!m.captured.empty() && CountOnSquare(before, m.pos) != 1) return "capture without exactly one piece there";
    for (const PieceRef& v : m.captured) {
        if (v.player == m.player) return "captured its own piece";
        const RulesPiece& was = before.Players[static_cast<size_t>(v.player)].Pieces[static_cast<size_t>(v.piece)];
        // A piece at step 0 is in its base and cannot be captured, whatever cell its Pos holds.
        if (was.Step == 0 || was.Pos != m.pos) return "captured a piece that was not on the square";
    }
    // The converse of the checks above: where a capture was due, it must have happened. The loop
    // finds out whose the single piece on the square was; if it is the mover's own, other stays
    // null and nothing is wrong.
    if (m.captured.empty() && !IsSafeStep(m.to) && CountOnSquare(before, m.pos) == 1) {
        const RulesPiece* other = nullptr;
        for (int pl = 0; pl < before.PlayerCount; ++pl)
            for (const RulesPiece& p : before.Players[static_cast<size_t>(pl)].Pieces)
                if (p.Step > 0 && p.Pos == m.pos && pl != m.player) other = &p;
        if (other) return "a lone opponent off a safe square was not captured";
    }
    // A six, a piece brought home or a capture gives another roll, except that a winning move ends
    // the game. Any six that reaches this line was played, so a six that forfeits the turn has to
    // come back with a kind other than Choose.
    bool again = !m.won && (m.dice == 6 || m.finished || !m.captured.empty());
    if (m.extraTurn != again) return "wrong extra turn";
    // The expected successor is worked out from the earlier position, in which the mover is still
    // the player in turn. After a win no next player is demanded.
    if (!m.won && after.CurPlayerIndex != (again ? m.player : NextPlayerIndex(before, m.player)))
        return "wrong next player";
    return {};
}

TEST(AutoPlay, SeededGamesKeepEveryRule) {
    int games = 0, captures = 0;
    int wins[4] = {};
    for (int players = 2; players <= 4; ++players) {
        for (uint64_t seed = 1; seed <= 700; ++seed) {
            SCOPED_TRACE(testing::Message() << players << " players, seed " << seed);
            // Multiplying by 7919 and adding the player count gives each pair of seed and count
            // its own seed: seed 1 gives 7921 with two players and 7923 with four.
            SeededRandom random(seed * 7919 + static_cast<uint64_t>(players));
            RulesState s = *NewGame(players, static_cast<int>(seed % static_cast<uint64_t>(players)));
            StartGame(s);
            // In a quarter of the four-player games somebody leaves on the way.
            int leaveAt = (players == 4 && seed % 4 == 0) ? random.Range(1, 200) : -1;
            int rolls = 0;
            while (s.Winner < 0) {
                ASSERT_LT(rolls, RollBound) << "game does not end";
                if (rolls == leaveAt) {
                    int who = random.Range(0, players);
                    RemovePlayer(s, who);
                    // Removing a player does not pass the turn here, so when the current player
                    // leaves, the turn must be moved on before the next roll.
                    if (who == s.CurPlayerIndex) NextTurn(s);
                    ASSERT_EQ(CheckInvariants(s), "");
                }
                // PlayOneStep changes s in place, so CheckStep needs a copy from before it.
                RulesState before = s;
                PlayStep step = PlayOneStep(s, random);
                ++rolls;
                std::string fault = CheckStep(before, s, step);
                ASSERT_EQ(fault, "") << "roll " << rolls;
                captures += step.move.captured.size();
            }
            EXPECT_TRUE(IsAllPieceEnd(s, s.Winner));
            EXPECT_FALSE(s.Players[static_cast<size_t>(s.Winner)].IsRemoved);
            ++wins[s.Winner];
            ++games;
        }
    }
    // Three player counts with 700 seeds each.
    EXPECT_EQ(games, 2100);
    EXPECT_GT(captures, games);  // captures do happen
    // Player 3 takes part only in the four-player games, so its wins have to come from those.
    for (int p = 0; p < 4; ++p) EXPECT_GT(wins[p], 0) << "player " << p << " never wins";
}

// Every client replays the server's moves on its own seats (local player at seat 0) and decides
// captures itself: it must capture exactly what the server captures.
TEST(AutoPlay, ClientsReplayingTheServersMovesCaptureTheSame) {
    for (int players = 2; players <= 4; ++players)
        for (int me = 0; me < players; ++me)
            for (uint64_t seed = 1; seed <= 40; ++seed) {
                SCOPED_TRACE(testing::Message() << players << " players, client " << me << ", seed " << seed);
                SeededRandom random(seed);
                RulesState server = *NewGame(players);
                // The third argument seats the client's own player first, so the same piece has
                // another cell on the client than on the server while its step is the same. This
                // is why steps and not cells are replayed.
                RulesState client = *NewGame(players, 0, me);
                // Only the server's game is started; the client rolls nothing and just has moves
                // applied to it.
                StartGame(server);
                int captures = 0;
                while (server.Winner < 0) {
                    PlayStep step = PlayOneStep(server, random);
                    ASSERT_TRUE(step.roll.Accepted());
                    // A roll without a move changes no piece, so the client has nothing to replay.
                    if (!step.move.ok) continue;
                    int to = StepOfSq(step.move.sq);  // what Game.OnMovePiece carries
                    MoveResult mirrored = ApplyMoveToStep(client, {step.move.player, step.move.piece}, to, step.move.dice);
                    ASSERT_TRUE(mirrored.ok);
                    // Both lists are copied into vectors to be compared whole, so the order of the
                    // captured pieces has to agree as well as the pieces.
                    ASSERT_EQ(std::vector<PieceRef>(mirrored.captured.begin(), mirrored.captured.end()),
                              std::vector<PieceRef>(step.move.captured.begin(), step.move.captured.end()));
                    ASSERT_EQ(mirrored.won, step.move.won);
                    captures += step.move.captured.size();
                }
                EXPECT_EQ(client.Winner, server.Winner);
                // A two-player game may pass without a capture, so one is demanded only from three
                // players up.
                if (players > 2) {
                    EXPECT_GT(captures, 0);
                }
            }
}

TEST(AutoPlay, GamesAreDeterministicForASeed) {
    auto play = [](uint64_t seed) {
        SeededRandom random(seed);
        RulesState s = *NewGame(4);
        StartGame(s);
        return PlayGame(s, random);
    };
    GameSummary a = play(42), b = play(42), c = play(43);
    EXPECT_TRUE(a.finished);
    EXPECT_EQ(a.winner, b.winner);
    EXPECT_EQ(a.rolls, b.rolls);
    EXPECT_EQ(a.captures, b.captures);
    // Rolls and winner are joined into one number, where the winner, at most 3, takes the last
    // digit: 250 rolls won by player 2 give 2502. The two games therefore count as different if
    // either value differs.
    EXPECT_NE(a.rolls * 10 + a.winner, c.rolls * 10 + c.winner);
}

// Folds every observable of a game into one number, so that a change to the rule functions that
// alters any roll, choice, move or capture of a seeded game shows up.
struct MoveDigest {
    uint64_t h = 1469598103934665603ull;  // FNV-1a
    // Takes the value byte by byte from the lowest, so the result does not depend on the machine's
    // byte order, and a negative value such as -1 enters as eight bytes of 0xff. The
    // multiplication wraps modulo 2^64, which is well defined for unsigned numbers, and makes the
    // order of the values count.
    void Add(int64_t v) {
        for (int i = 0; i < 8; ++i) {
            h ^= (static_cast<uint64_t>(v) >> (8 * i)) & 0xffu;
            h *= 1099511628211ull;
        }
    }
    // Roll and choice are folded in for each step, the move only when there was one. The recorded
    // digests depend on which values are added and in what order, so adding, dropping or swapping
    // a field here changes them even when the games stay the same.
    void Add(const PlayStep& st) {
        for (int v : {st.player, st.roll.dice, static_cast<int>(st.roll.kind), static_cast<int>(st.roll.movable),
                      st.roll.movableCount, st.roll.nextPlayer, st.choice.piece, static_cast<int>(st.choice.rule)})
            Add(v);
        if (!st.move.ok) return;
        for (int v : {st.move.piece, st.move.from, st.move.to, st.move.sq, st.move.pos, static_cast<int>(st.move.finished),
                      static_cast<int>(st.move.won), static_cast<int>(st.move.extraTurn), st.move.nextPlayer})
            Add(v);
        for (const PieceRef& c : st.move.captured) {
            Add(c.player);
            Add(c.piece);
        }
    }
};

// The moves of these seeded games were recorded once; the rule functions must keep playing them
// exactly, however they are computed. Seats as seen by a client other than 0 turn every cell, and a
// player leaving mid-game empties a seat.
TEST(AutoPlay, SeededGamesPlayTheRecordedMoves) {
    struct Case { int players, myIndex; bool someoneLeaves; uint64_t digest; };
    const Case cases[] = {
        {2, 0, false, 0x97547633b7b16a0bull}, {2, 1, false, 0x959cb5c4a682d2c7ull},
        {3, 0, false, 0x2eb35f2368234c85ull}, {3, 2, false, 0x2677387780887b24ull},
        {4, 0, false, 0x6b718c086b086e5aull}, {4, 3, false, 0xf96a425bd249d08cull},
        {4, 0, true, 0x3b2284ac9207d4a0ull},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.players << " players, client " << c.myIndex << (c.someoneLeaves ? ", a player leaves" : ""));
        // One digest runs through all 100 games of a case, so a mismatch tells that some game
        // changed but not which.
        MoveDigest d;
        for (uint64_t seed = 1; seed <= 100; ++seed) {
            SeededRandom random(seed);
            RulesState s = *NewGame(c.players, static_cast<int>(seed % static_cast<uint64_t>(c.players)), c.myIndex);
            StartGame(s);
            // Drawn from the same source before the first die, so its place in the sequence is
            // part of what was recorded.
            int leaveAt = c.someoneLeaves ? random.Range(1, 200) : -1;
            for (int rolls = 0; s.Winner < 0; ++rolls) {
                ASSERT_LT(rolls, RollBound);
                if (rolls == leaveAt) {
                    int who = random.Range(0, c.players);
                    RemovePlayer(s, who);
                    if (who == s.CurPlayerIndex) NextTurn(s);
                }
                d.Add(PlayOneStep(s, random));
            }
            d.Add(s.Winner);
            // The table keeps four player slots whatever the number of players, so the unused ones
            // enter the digest too.
            for (const RulesPlayer& p : s.Players)
                for (const RulesPiece& piece : p.Pieces) {
                    d.Add(piece.Step);
                    d.Add(piece.Pos);
                }
        }
        EXPECT_EQ(d.h, c.digest) << std::hex << "0x" << d.h;
    }
}

// Every field of a table, for comparing two tables with a readable difference.
std::string TableText(const RulesState& s) {
    std::ostringstream out;
    out << "count " << s.PlayerCount << " cur " << s.CurPlayerIndex << " winner " << s.Winner << "\n";
    for (const RulesPlayer& p : s.Players) {
        out << "seat " << p.MyPosIndex << " state " << static_cast<int>(p.State) << " dice " << p.CurDice << " sixes "
            << p.Dice6Times << (p.IsRemoved ? " removed" : "") << " pieces";
        // Each piece is written as step@cell, so a piece with the right step on the wrong cell
        // still shows as a difference.
        for (const RulesPiece& piece : p.Pieces) out << " " << piece.Step << "@" << piece.Pos;
        out << "\n";
    }
    return out.str();
}

// A source of the same numbers that is not a SeededRandom, so that PlayGame draws through the interface.
class ForwardingRandom : public RandomSource {
public:
    explicit ForwardingRandom(uint64_t seed) : inner_(seed) {}
    uint64_t NextU64() override { return inner_.NextU64(); }

private:
    SeededRandom inner_;
};

// PlayGame plays a whole game in one loop, on its own copy of the table; it must end exactly where
// rolling PlayOneStep until the game is over does, and draw exactly the same numbers.
TEST(AutoPlay, PlayGameEndsWherePlayingStepByStepEnds) {
    struct Case {
        const char* name;
        int players, myIndex;
        int maxRolls;
        void (*setUp)(RulesState&);
    };
    const Case cases[] = {
        {"two players", 2, 0, 100000, nullptr},
        {"two players seen by client 1", 2, 1, 100000, nullptr},
        {"three players", 3, 2, 100000, nullptr},
        {"four players", 4, 0, 100000, nullptr},
        {"four players seen by client 3", 4, 3, 100000, nullptr},
        {"cut short", 4, 1, 37, nullptr},
        {"a player left", 4, 0, 100000, [](RulesState& s) { RemovePlayer(s, 2); }},
        {"mid-game position", 4, 0, 100000, [](RulesState& s) {
             // Four steps for each of the four players, from pieces in the base (0) to one a
             // single step short of the finish (56). The two sixes counted for player 1 make sure
             // that PlayGame takes over a count that is not zero.
             const int steps[] = {5, 20, 33, 0, 14, 40, 2, 0, 27, 8, 0, 51, 30, 45, 12, 56};
             BoardFromSteps(s, steps);
             s.Players[1].Dice6Times = 2;
         }},
        {"cells written from outside", 3, 0, 100000, [](RulesState& s) {
             // None of these cells fits a byte unchanged: -7 is negative, 300 would become 44 and
             // 278 would become 22. A copy of the table that narrows them could see pieces on the
             // track that are not there, or write other values back.
             s.Players[0].Pieces[1].Pos = -7;       // a base cell no seat has
             s.Players[2].Pieces[3].Pos = 300;
             s.Players[3].Pieces[0] = {12, 256 + 22};  // the unused slot, its low byte a track cell
         }},
        {"a step beyond the track in an unused slot", 2, 0, 100000, [](RulesState& s) { s.Players[3].Pieces[2].Step = 70; }},
    };
    for (const Case& c : cases) {
        for (uint64_t seed = 1; seed <= 30; ++seed) {
            SCOPED_TRACE(testing::Message() << c.name << ", seed " << seed);
            RulesState start = *NewGame(c.players, static_cast<int>(seed % static_cast<uint64_t>(c.players)), c.myIndex);
            StartGame(start);
            // The set-up comes after StartGame and so alters a game that is already running; the
            // plain cases have none.
            if (c.setUp) c.setUp(start);

            RulesState stepped = start;
            SeededRandom steppedRandom(seed);
            GameSummary expected;
            while (stepped.Winner < 0 && expected.rolls < c.maxRolls) {
                PlayStep step = PlayOneStep(stepped, steppedRandom);
                // A refused roll ends the game without being counted, and PlayGame has to count
                // the same way.
                if (!step.roll.Accepted()) break;
                ++expected.rolls;
                if (step.move.ok) ++expected.moves;
                expected.captures += step.move.captured.size();
            }
            // One more number is drawn after the game. If PlayGame used one draw more or fewer,
            // its source would stand at another place and the next number would differ.
            const uint64_t nextDraw = steppedRandom.NextU64();

            for (bool seeded : {true, false}) {
                SCOPED_TRACE(seeded ? "seeded source" : "other source");
                RulesState played = start;
                SeededRandom seededRandom(seed);
                ForwardingRandom otherRandom(seed);
                // The cast is needed because the two classes are unrelated siblings, and the
                // conditional operator needs one common type for both branches.
                RandomSource& random = seeded ? static_cast<RandomSource&>(seededRandom) : otherRandom;
                GameSummary g = PlayGame(played, random, c.maxRolls);
                EXPECT_EQ(TableText(played), TableText(stepped));
                EXPECT_EQ(g.rolls, expected.rolls);
                EXPECT_EQ(g.moves, expected.moves);
                EXPECT_EQ(g.captures, expected.captures);
                EXPECT_EQ(g.winner, stepped.Winner);
                EXPECT_EQ(g.finished, stepped.Winner >= 0);
                EXPECT_EQ(random.NextU64(), nextDraw);
            }
        }
    }
}

TEST(AutoPlay, StopsAtTheRollBoundOrWhenNobodyCanRoll) {
    SeededRandom random(5);
    RulesState s = *NewGame(3);
    StartGame(s);
    GameSummary g = PlayGame(s, random, 10);
    // Ten rolls move at most 60 steps, while a win takes four pieces to step 57, so this game
    // cannot be over by then.
    EXPECT_FALSE(g.finished);
    EXPECT_EQ(g.rolls, 10);

    RulesState empty = *NewGame(2);
    StartGame(empty);
    // With both players gone no roll is accepted, so PlayGame has to return at once instead of
    // looping up to its bound.
    RemovePlayer(empty, 0);
    RemovePlayer(empty, 1);
    GameSummary none = PlayGame(empty, random);
    EXPECT_EQ(none.rolls, 0);
    EXPECT_FALSE(none.finished);
}

TEST(AutoPlay, InvariantCheckFindsBrokenTables) {
    RulesState good = *NewGame(4);
    StartGame(good);
    // The untouched table has to pass first, otherwise the failures below would prove nothing.
    ASSERT_EQ(CheckInvariants(good), "");
    struct Case { const char* name; void (*breakIt)(RulesState&); };
    const Case cases[] = {
        {"step past the finish", [](RulesState& s) { s.Players[1].Pieces[2].Step = 58; }},
        {"cell off the track", [](RulesState& s) { s.Players[0].Pieces[0] = {5, 99}; }},
        {"two players on one seat", [](RulesState& s) { s.Players[3].MyPosIndex = 0; }},
        {"a winner without four pieces home", [](RulesState& s) { s.Winner = 2; }},
        {"four pieces home but not the winner", [](RulesState& s) {
             // PlacePiece keeps step and cell in agreement, so the one thing wrong is that Winner
             // does not name player 1.
             for (int k = 0; k < PiecesPerPlayer; ++k) PlacePiece(s, {1, k}, FinishStep);
         }},
        {"two players in turn", [](RulesState& s) { s.Players[2].State = GameState::MyTurn; }},
        {"a piece of a removed player on the board", [](RulesState& s) {
             // The flag is set directly, without RemovePlayer, so that the table can hold a state
             // the rules do not produce.
             s.Players[1].IsRemoved = true;
             PlacePiece(s, {1, 0}, 3);
         }},
    };
    for (const Case& c : cases) {
        // Starts from a fresh copy, so each case has just its own fault. The check asks for some
        // message and not for a particular one.
        RulesState s = good;
        c.breakIt(s);
        EXPECT_NE(CheckInvariants(s), "") << c.name;
    }
}

}  // namespace
}  // namespace ludo::Rules
