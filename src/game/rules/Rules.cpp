/*
 * Implements the public rules on a plain RulesState, mostly as thin layers over shared core
 * routines. The functions here check players, pieces and steps, then wrap the state in a
 * StateTable where the core has to change it. Refusals come back as nullopt, false, a default
 * value or a result with ok unset, rather than as exceptions. Step and Pos of a piece describe the
 * same place, so code that changes one has to change the other.
 */
#include "game/rules/Rules.h"

#include <algorithm>
#include <bit>
#include <cstdint>

#include "foundation/time/TimeSource.h"
#include "game/rules/RulesCore.h"

namespace ludo::Rules {

using namespace detail;

std::optional<RulesState> NewGameWithSeats(int playerCount, std::span<const int> seats, int firstPlayer) {
    if (playerCount < 2 || playerCount > MaxPlayers) return std::nullopt;
    if (static_cast<int>(seats.size()) < playerCount) return std::nullopt;
    if (firstPlayer < 0 || firstPlayer >= playerCount) return std::nullopt;
    RulesState s;
    s.PlayerCount = playerCount;
    s.CurPlayerIndex = firstPlayer;
    unsigned used = 0;
    for (int p = 0; p < playerCount; ++p) {
        int seat = seats[static_cast<size_t>(p)];
        // Each seat taken sets its bit in used, so a repeat is caught: seats 0, 2, 2 give used =
        // 1, then 5, and the third seat finds bit 2 already set.
        if (seat < 0 || seat > 3 || (used & (1u << seat))) return std::nullopt;
        used |= 1u << seat;
        s.Players[static_cast<size_t>(p)].MyPosIndex = seat;
    }
    return s;
}

std::optional<RulesState> NewGame(int playerCount, int firstPlayer, int myIndex) {
    // myIndex is checked here, before seats are derived from it; firstPlayer is left to
    // NewGameWithSeats.
    if (playerCount < 2 || playerCount > MaxPlayers || myIndex < 0 || myIndex >= playerCount) return std::nullopt;
    std::array<int, MaxPlayers> seats{};
    for (int p = 0; p < playerCount; ++p) seats[static_cast<size_t>(p)] = SeatOfPlayer(playerCount, myIndex, p);
    return NewGameWithSeats(playerCount, std::span<const int>(seats.data(), static_cast<size_t>(playerCount)),
                            firstPlayer);
}

PieceState StateOf(const RulesState& s, PieceRef p) {
    if (!IsValidPiece(s, p)) return PieceState::Home;
    return StateOfStep(PieceOf(s, p).Step);
}

uint8_t MovableMask(const RulesState& s, int player, int dice) {
    if (!IsValidPlayer(s, player)) return 0;
    return static_cast<uint8_t>(detail::MasksOf(PlayerOf(s, player), dice).movable);
}

int MovableCount(const RulesState& s, int player, int dice) { return Popcount4(MovableMask(s, player, dice)); }

bool IsAllPieceInHome(const RulesState& s, int player) {
    if (!IsValidPlayer(s, player)) return false;
    for (const RulesPiece& p : PlayerOf(s, player).Pieces)
        if (p.Step != 0) return false;
    return true;
}

bool IsAllPieceEnd(const RulesState& s, int player) {
    if (!IsValidPlayer(s, player)) return false;
    for (const RulesPiece& p : PlayerOf(s, player).Pieces)
        if (p.Step != FinishStep) return false;
    return true;
}

std::vector<int> BoardPos(const RulesState& s) {
    std::vector<int> slots;
    slots.reserve(static_cast<size_t>(PiecesPerPlayer * s.PlayerCount));
    // A piece in its base still carries a cell code in Pos (6 at first), so Step decides whether
    // the slot is filled. 0 can mark the base because no track cell has that code.
    for (int pl = 0; pl < s.PlayerCount; ++pl)
        for (const RulesPiece& p : PlayerOf(s, pl).Pieces) slots.push_back(p.Step > 0 ? p.Pos : 0);
    return slots;
}

int CountOnSquare(const RulesState& s, int sq) {
    if (sq == 0) return 0;
    int n = 0;
    for (int pl = 0; pl < s.PlayerCount; ++pl)
        for (const RulesPiece& p : PlayerOf(s, pl).Pieces)
            if (p.Step > 0 && p.Pos == sq) ++n;
    return n;
}

CaptureList FindCaptures(const RulesState& s, PieceRef mover) {
    if (!IsValidPiece(s, mover)) return {};
    const RulesPiece& m = PieceOf(s, mover);
    CaptureList out;
    // Only reports the victims: the state is const, and sending them home is up to the caller.
    CapturesAt(ReadTable(s), mover, m.Step, m.Pos, kNoSummary, out);
    return out;
}

bool PlacePiece(RulesState& s, PieceRef p, int step) {
    if (!IsValidPiece(s, p) || step < 0 || step >= TrackLength) return false;
    // The base goes through ResetToHome, the same path as removal and restart, so a piece sent
    // home ends up alike whichever way it got there.
    if (step == 0) {
        StateTable t(s);
        ResetToHome(t, p);
        return true;
    }
    RulesPiece& piece = PieceOf(s, p);
    piece.Step = step;
    piece.Pos = PieceSquare(step, PlayerOf(s, p.player).MyPosIndex, s.PlayerCount);
    return true;
}

bool BoardFromSteps(RulesState& s, std::span<const int> steps) {
    bool ok = true;
    size_t n = std::min(steps.size(), static_cast<size_t>(PiecesPerPlayer * s.PlayerCount));
    for (size_t i = 0; i < n; ++i) {
        PieceRef p{static_cast<int>(i) / PiecesPerPlayer, static_cast<int>(i) % PiecesPerPlayer};
        // PlacePiece stands left of && so that it runs even after a failure. With steps 3, 99, 5
        // piece 1 stays where it was, piece 2 still goes to 5, and the result is false.
        ok = PlacePiece(s, p, steps[i]) && ok;
    }
    return ok;
}

MoveResult ApplyMoveToStep(RulesState& s, PieceRef p, int step, int dice) {
    MoveResult r = Refused(p, dice);
    if (!IsValidPiece(s, p) || PlayerOf(s, p.player).IsRemoved) return r;
    int from = PieceOf(s, p).Step;
    // The distance is not compared with dice: from step 10, step 14 is accepted whatever the roll.
    // From the base only the start square, step 1, counts as ahead.
    bool ahead = from == 0 ? step == 1 : (step > from && step < TrackLength);
    if (!ahead || from >= FinishStep) return r;
    StateTable t(s);
    MoveChecked(t, p, step, dice, r, kNoSummary);
    return r;
}

MoveResult ApplyMove(RulesState& s, PieceRef p, int dice) {
    MoveResult r = Refused(p, dice);
    if (!IsValidPiece(s, p) || PlayerOf(s, p.player).IsRemoved) return r;
    // CanMove has to be asked first, since MoveTarget ignores the six rule: from the base a 3
    // gives 0 + 3 - 2 = 1, which would let the piece out. On the track, step 55 with a 2 reaches
    // 57, while a 3 is refused.
    int target = CanMove(PieceOf(s, p).Step, dice) ? MoveTarget(PieceOf(s, p).Step, dice) : -1;
    if (target < 0) return r;
    StateTable t(s);
    MoveChecked(t, p, target, dice, r, kNoSummary);
    return r;
}

void StartGame(RulesState& s, int firstPlayer) {
    // The default -1 is not a valid player and so keeps the CurPlayerIndex already set.
    if (IsValidPlayer(s, firstPlayer)) s.CurPlayerIndex = firstPlayer;
    if (!IsValidPlayer(s, s.CurPlayerIndex)) return;
    if (PlayerOf(s, s.CurPlayerIndex).IsRemoved) {
        int next = NextPlayerIndex(s, s.CurPlayerIndex);
        // With every player removed nobody gets Start.
        if (next < 0) return;
        s.CurPlayerIndex = next;
    }
    PlayerOf(s, s.CurPlayerIndex).State = GameState::Start;
}

void RestartGame(RulesState& s, int firstPlayer) {
    StateTable t(s);
    for (int pl = 0; pl < s.PlayerCount; ++pl) {
        RulesPlayer& p = PlayerOf(s, pl);
        for (int k = 0; k < PiecesPerPlayer; ++k) ResetToHome(t, {pl, k});
        p.State = GameState::NotStart;
        p.CurDice = 0;
        p.Dice6Times = 0;
        // Has to be cleared before StartGame below, which passes over removed players. Seats and
        // PlayerCount are kept.
        p.IsRemoved = false;
    }
    s.Winner = -1;
    StartGame(s, firstPlayer);
}

void RemovePlayer(RulesState& s, int player) {
    if (!IsValidPlayer(s, player)) return;
    RulesPlayer& pl = PlayerOf(s, player);
    if (pl.IsRemoved) return;
    pl.IsRemoved = true;
    StateTable t(s);
    for (int k = 0; k < PiecesPerPlayer; ++k) ResetToHome(t, {player, k});
    // Only a turn in progress is closed; NotStart, End and Win stay as they are. CurPlayerIndex
    // may still name this player until NextTurn is called.
    if (pl.State == GameState::Start || pl.State == GameState::MyTurn) pl.State = GameState::End;
}

int NextPlayerIndex(const RulesState& s, int from) { return NextPlayerIndexCore(ReadTable(s), from); }

namespace {
// Lets a bare list of flags stand in for a table in NextPlayerIndexCore. It views the caller's
// flags without copying them, and entries beyond MaxPlayers are not counted.
struct RemovedFlags {
    std::span<const bool> removed;
    int Count() const { return static_cast<int>(std::min<size_t>(removed.size(), MaxPlayers)); }
    bool Removed(int player) const { return removed[static_cast<size_t>(player)]; }
};
}  // namespace

int NextPlayerIndex(std::span<const bool> removed, int from) { return NextPlayerIndexCore(RemovedFlags{removed}, from); }

int NextTurn(RulesState& s) {
    StateTable t(s);
    return NextTurnCore(t);
}

RollOutcome Roll(RulesState& s, int dice) {
    PieceMasks masks;
    StateTable t(s);
    return RollCore(t, dice, masks);
}

MoveResult Move(RulesState& s, int piece) {
    StateTable t(s);
    return MoveCore(t, piece, kNoSummary);
}

int RollDice(DiceTable table, RandomSource& random) { return RollDiceCore(table, random); }

int ControllerDice(bool isRobot, DiceTable dices, DiceTable aiDices, RandomSource& random) {
    DiceTable table = isRobot ? aiDices : dices;
    // Both tables matter: dices sets the range of the draw, and an empty table would make the
    // modulo below divide by zero.
    if (table.empty() || dices.empty()) return 0;
    size_t index = DrawIndex(random, dices.size());
    // With six entries in dices and three in aiDices, a drawn index of 4 gives a computer player
    // entry 4 % 3 = 1. For a human the modulo changes nothing.
    return table[index % table.size()];
}

// The spans view constants with static storage, so callers may keep them.
DiceTable CheatDices(int choice) {
    switch (choice) {
        case 0: return Defines::EvenDices;
        case 1: return Defines::OddDices;
        case 2: return Defines::HighDices;
        case 3: return Defines::LowDices;
        default: return Defines::NormalDices;
    }
}

int64_t CheatCost(int cheatTimes) {
    if (cheatTimes < 0) return 1;
    // 2^62 is the largest power of two an int64_t holds; from 63 on the cost stays at INT64_MAX
    // instead of overflowing the shift.
    if (cheatTimes > 62) return INT64_MAX;
    return int64_t{1} << cheatTimes;
}

bool CanChooseCheat(int cheatTimes, int64_t diamonds) {
    // The count is limited apart from the price: after 3 cheats the next needs 8 diamonds, so 7
    // are too few, and after 5 no amount is enough.
    return cheatTimes >= 0 && cheatTimes < Defines::AllCheatTimes && diamonds >= CheatCost(cheatTimes);
}

}  // namespace ludo::Rules
