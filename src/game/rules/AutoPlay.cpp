#include "game/rules/AutoPlay.h"

#include <array>
#include <type_traits>
#include <typeinfo>

#include "foundation/time/TimeSource.h"
#include "game/rules/RulesCore.h"

namespace ludo::Rules {

namespace {
// The roll of the current player `cur` from NormalDices; true when it must choose. `inPlay`: the
// table is as an earlier roll of this game left it, so the roll is one RollCore accepts.
template <class T, class Random>
[[gnu::always_inline]] inline bool RollStep(T& t, Random& random, int cur, PlayStep& step, detail::PieceMasks& masks,
                                            bool inPlay = false) {
    step.player = cur;
    // RollDiceCore on NormalDices, whose entry i is i + 1: no table address to keep in a register.
    static_assert(Defines::NormalDices == std::array<int, 6>{1, 2, 3, 4, 5, 6});
    const int dice = static_cast<int>(detail::DrawIndex(random, Defines::NormalDices.size())) + 1;
    step.roll = inPlay ? detail::RollPlayed(t, step.player, dice, masks) : detail::RollCore(t, dice, masks);
    return step.roll.kind == RollKind::Choose;
}

// The computer's choice for the roll and its move: a piece the roll offered, so the move needs no
// more checks. The roll moved nothing, so one look at the board serves the choice and the capture
// test; a LoopTable's own summary is always up to date.
template <class T>
[[gnu::always_inline]] inline void ChooseAndMove(T& t, PlayStep& step, detail::PieceMasks masks) {
    const auto& look = t.Look();
    const int dice = step.roll.dice;
    step.choice = detail::BestPieceCore(t, step.player, dice, masks, look);
    if constexpr (std::is_same_v<T, detail::LoopTable>)
        step.move = detail::MovePlayed(t, step.player, step.choice.piece, dice, detail::kNoSummary);
    else
        step.move = detail::MovePlayed(t, step.player, step.choice.piece, dice, &look);
}

template <class T, class Random>
[[gnu::always_inline]] inline GameSummary PlayOn(T& t, Random& random, int maxRolls) {
    GameSummary g;
    // The current player is carried from one outcome to the next roll, and only a move can win:
    // neither is read back from the table.
    int cur = t.Cur();
    if (t.Winner() < 0) {
        while (g.rolls < maxRolls) {
            PlayStep step;
            detail::PieceMasks masks;
            // After the first roll every roll finds the table as a roll or move of these rules left it.
            bool choose = RollStep(t, random, cur, step, masks, g.rolls > 0);
            if (!step.roll.accepted()) break;  // nobody left who can roll
            ++g.rolls;
            if (!choose) {
                cur = step.roll.nextPlayer;
                continue;
            }
            ChooseAndMove(t, step, masks);
            if (step.move.ok) {
                ++g.moves;
                g.captures += step.move.captured.size();
            }
            if (step.move.won) break;
            cur = step.move.nextPlayer;
        }
    }
    g.winner = t.Winner();
    g.finished = t.Winner() >= 0;
    return g;
}

// On the compact copy when the table fits it, which is every table a game reaches.
template <class Random>
[[gnu::always_inline]] inline GameSummary PlayTable(RulesState& s, Random& random, int maxRolls) {
    if (!detail::LoopTable::Fits(s)) {
        detail::StateTable t(s);
        return PlayOn(t, random, maxRolls);
    }
    detail::LoopTable t(s);
    GameSummary g = PlayOn(t, random, maxRolls);
    t.WriteBack(s);
    return g;
}
}  // namespace

PlayStep PlayOneStep(RulesState& s, RandomSource& random) {
    detail::StateTable t(s);
    PlayStep step;
    detail::PieceMasks masks;
    if (RollStep(t, random, t.Cur(), step, masks)) ChooseAndMove(t, step, masks);
    return step;
}

GameSummary PlayGame(RulesState& s, RandomSource& random, int maxRolls) {
    if (typeid(random) == typeid(SeededRandom)) {
        // Drawn inline from a copy of the generator, whose state then lives apart from the table.
        auto& seeded = static_cast<SeededRandom&>(random);
        SeededRandom local = seeded;
        GameSummary g = PlayTable(s, local, maxRolls);
        seeded = local;
        return g;
    }
    return PlayTable(s, random, maxRolls);
}

namespace {
std::string Where(int player, int piece = -1) {
    std::string w = "player " + std::to_string(player);
    if (piece >= 0) w += " piece " + std::to_string(piece);
    return w + ": ";
}
}  // namespace

std::string CheckInvariants(const RulesState& s) {
    if (s.PlayerCount < 2 || s.PlayerCount > MaxPlayers) return "player count " + std::to_string(s.PlayerCount);
    if (!IsValidPlayer(s, s.CurPlayerIndex)) return "current player " + std::to_string(s.CurPlayerIndex);
    unsigned seats = 0;
    int winners = 0, active = 0;
    for (int pl = 0; pl < s.PlayerCount; ++pl) {
        const RulesPlayer& p = s.Players[static_cast<size_t>(pl)];
        if (p.MyPosIndex < 0 || p.MyPosIndex > 3 || (seats & (1u << p.MyPosIndex))) return Where(pl) + "seat";
        seats |= 1u << p.MyPosIndex;
        if (p.Dice6Times < 0 || p.Dice6Times > 2) return Where(pl) + "sixes in a row " + std::to_string(p.Dice6Times);
        if (!p.IsRemoved) ++active;
        const int baseCell = PieceSquare(0, p.MyPosIndex, s.PlayerCount);
        bool allEnd = true;
        for (int k = 0; k < PiecesPerPlayer; ++k) {
            const RulesPiece& piece = p.Pieces[static_cast<size_t>(k)];
            if (piece.Step < 0 || piece.Step >= TrackLength) return Where(pl, k) + "step " + std::to_string(piece.Step);
            allEnd = allEnd && piece.Step == FinishStep;
            if (piece.Step > 0) {
                if (piece.Pos != PieceSquare(piece.Step, p.MyPosIndex, s.PlayerCount)) return Where(pl, k) + "cell off its track";
                if (p.IsRemoved) return Where(pl, k) + "on the board after its player left";
            } else if (piece.Pos != Defines::RoadsSq[0] && piece.Pos != baseCell) {
                return Where(pl, k) + "base cell";
            }
        }
        if (allEnd) {
            ++winners;
            if (s.Winner != pl || p.State != GameState::Win) return Where(pl) + "finished but not the winner";
        }
        bool inTurn = p.State == GameState::Start || p.State == GameState::MyTurn;
        if (inTurn && pl != s.CurPlayerIndex) return Where(pl) + "in turn out of turn";
        if (inTurn && p.IsRemoved) return Where(pl) + "in turn after leaving";
    }
    if (s.Winner >= 0 && (!IsValidPlayer(s, s.Winner) || !IsAllPieceEnd(s, s.Winner))) return "winner without four pieces home";
    if (winners > 1) return "more than one winner";
    if (active > 0 && s.Players[static_cast<size_t>(s.CurPlayerIndex)].IsRemoved) return "a removed player has the turn";
    return {};
}

}  // namespace ludo::Rules
