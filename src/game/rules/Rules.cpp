#include "game/rules/Rules.h"

#include <algorithm>
#include <bit>
#include <cstdint>

#include "foundation/time/TimeSource.h"
#include "game/rules/Occupancy.h"

namespace ludo::Rules {
namespace {

RulesPlayer& PlayerOf(RulesState& s, int player) { return s.Players[static_cast<size_t>(player)]; }
const RulesPlayer& PlayerOf(const RulesState& s, int player) { return s.Players[static_cast<size_t>(player)]; }
RulesPiece& PieceOf(RulesState& s, PieceRef p) {
    return PlayerOf(s, p.player).Pieces[static_cast<size_t>(p.piece)];
}
const RulesPiece& PieceOf(const RulesState& s, PieceRef p) {
    return PlayerOf(s, p.player).Pieces[static_cast<size_t>(p.piece)];
}

// Back to the base: step 0, and the seat's step-0 square as the cell it holds there.
void ResetToHome(RulesState& s, PieceRef p) {
    RulesPiece& piece = PieceOf(s, p);
    piece.Step = 0;
    piece.Pos = PieceSquare(0, PlayerOf(s, p.player).MyPosIndex, s.PlayerCount);
}

// Uniform index in [0, size): the high word of a 64 x 64-bit product (no division on the hot path).
size_t DrawIndex(RandomSource& random, size_t size) {
    return static_cast<size_t>((static_cast<unsigned __int128>(random.NextU64()) * size) >> 64);
}

int Popcount4(unsigned mask) {
    static constexpr int bits[16] = {0, 1, 1, 2, 1, 2, 2, 3, 1, 2, 2, 3, 2, 3, 3, 4};
    return bits[mask & 15u];
}

void PassTurn(RulesState& s, RulesPlayer& player) {
    player.State = GameState::End;
    NextTurn(s);
}

}  // namespace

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
        if (seat < 0 || seat > 3 || (used & (1u << seat))) return std::nullopt;
        used |= 1u << seat;
        s.Players[static_cast<size_t>(p)].MyPosIndex = seat;
    }
    return s;
}

std::optional<RulesState> NewGame(int playerCount, int firstPlayer, int myIndex) {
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

namespace {
// The capture rule on the cell `pos` just taken by `mover` on `moverStep`. `before`, when given, is
// the occupancy from before the move (the mover's own entry in it is stale and is ignored);
// otherwise the table as it is now, mover included, is read.
CaptureList CapturesAt(const RulesState& s, PieceRef mover, int moverStep, int pos, const detail::Occupancy* before) {
    CaptureList out;
    // Only the shared ring can hold pieces of two players: home columns and finishes are a seat's own.
    if (moverStep <= 0 || moverStep >= RingLength || IsSafeStep(moverStep)) return out;
    const detail::PieceMask moverBit = 1u << (PiecesPerPlayer * mover.player + mover.piece);
    detail::PieceMask here;
    if (before) {
        here = (before->Holding(pos) & before->OnTrack() & ~moverBit) | moverBit;
    } else {
        const detail::Occupancy now(s);
        here = now.Holding(pos) & now.OnTrack();
    }
    here &= detail::PlayersMask(s.PlayerCount);
    // Exactly two pieces: the lowest and the highest bit are the first and the last slot.
    detail::PieceMask rest = here & (here - 1);
    if (rest == 0 || (rest & (rest - 1)) != 0) return out;
    int firstSlot = std::countr_zero(here), lastSlot = std::countr_zero(rest);
    PieceRef first{firstSlot / PiecesPerPlayer, firstSlot % PiecesPerPlayer};
    PieceRef last{lastSlot / PiecesPerPlayer, lastSlot % PiecesPerPlayer};
    if (first.player != mover.player) out.push_back(first);
    if (last.player != mover.player) out.push_back(last);
    return out;
}
}  // namespace

CaptureList FindCaptures(const RulesState& s, PieceRef mover) {
    if (!IsValidPiece(s, mover)) return {};
    const RulesPiece& m = PieceOf(s, mover);
    return CapturesAt(s, mover, m.Step, m.Pos, nullptr);
}

bool PlacePiece(RulesState& s, PieceRef p, int step) {
    if (!IsValidPiece(s, p) || step < 0 || step >= TrackLength) return false;
    if (step == 0) {
        ResetToHome(s, p);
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
        ok = PlacePiece(s, p, steps[i]) && ok;
    }
    return ok;
}

namespace {
// The move itself, on input already checked: the piece may go from its step to `step`.
void MoveChecked(RulesState& s, PieceRef p, int step, int dice, MoveResult& r, const detail::Occupancy* before) {
    if (step < 1 || step >= TrackLength) return;  // callers check; r stays refused
    RulesPlayer& owner = PlayerOf(s, p.player);
    RulesPiece& piece = owner.Pieces[static_cast<size_t>(p.piece)];
    r.ok = true;
    r.from = piece.Step;
    r.to = step;
    piece.Step = step;
    piece.Pos = PieceSquare(step, owner.MyPosIndex, s.PlayerCount);
    r.sq = Defines::RoadsSq[static_cast<size_t>(step)];
    r.pos = piece.Pos;
    r.finished = step == FinishStep;
    if (r.finished && IsAllPieceEnd(s, p.player)) {
        // The game is over at once; a move onto the finish never lands on anybody.
        r.won = true;
        if (s.Winner < 0) s.Winner = p.player;
        owner.State = GameState::Win;
        return;
    }
    r.captured = CapturesAt(s, p, step, piece.Pos, before);
    for (const PieceRef& c : r.captured) ResetToHome(s, c);
    r.extraTurn = IsExtraTurn(dice, r.finished, !r.captured.empty());
}

MoveResult Refused(PieceRef p, int dice) {
    MoveResult r;
    r.player = p.player;
    r.piece = p.piece;
    r.dice = dice;
    return r;
}
}  // namespace

MoveResult ApplyMoveToStep(RulesState& s, PieceRef p, int step, int dice) {
    MoveResult r = Refused(p, dice);
    if (!IsValidPiece(s, p) || PlayerOf(s, p.player).IsRemoved) return r;
    int from = PieceOf(s, p).Step;
    bool ahead = from == 0 ? step == 1 : (step > from && step < TrackLength);
    if (!ahead || from >= FinishStep) return r;
    MoveChecked(s, p, step, dice, r, nullptr);
    return r;
}

MoveResult ApplyMove(RulesState& s, PieceRef p, int dice) {
    MoveResult r = Refused(p, dice);
    if (!IsValidPiece(s, p) || PlayerOf(s, p.player).IsRemoved) return r;
    int target = CanMove(PieceOf(s, p).Step, dice) ? MoveTarget(PieceOf(s, p).Step, dice) : -1;
    if (target < 0) return r;
    MoveChecked(s, p, target, dice, r, nullptr);
    return r;
}

int NextPlayerIndex(const RulesState& s, int from) {
    int n = s.PlayerCount;
    if (n <= 0 || n > MaxPlayers) return -1;
    if (from < 0 || from >= n) from = ((from % n) + n) % n;
    // Bounded walk: with every player removed there is nobody to give the turn to.
    int c = from;
    for (int i = 0; i < n; ++i) {
        if (++c == n) c = 0;
        if (!PlayerOf(s, c).IsRemoved) return c;
    }
    return -1;
}

void StartGame(RulesState& s, int firstPlayer) {
    if (IsValidPlayer(s, firstPlayer)) s.CurPlayerIndex = firstPlayer;
    if (!IsValidPlayer(s, s.CurPlayerIndex)) return;
    if (PlayerOf(s, s.CurPlayerIndex).IsRemoved) {
        int next = NextPlayerIndex(s, s.CurPlayerIndex);
        if (next < 0) return;
        s.CurPlayerIndex = next;
    }
    PlayerOf(s, s.CurPlayerIndex).State = GameState::Start;
}

void RestartGame(RulesState& s, int firstPlayer) {
    for (int pl = 0; pl < s.PlayerCount; ++pl) {
        RulesPlayer& p = PlayerOf(s, pl);
        for (int k = 0; k < PiecesPerPlayer; ++k) ResetToHome(s, {pl, k});
        p.State = GameState::NotStart;
        p.CurDice = 0;
        p.Dice6Times = 0;
        p.IsRemoved = false;
    }
    s.Winner = -1;
    StartGame(s, firstPlayer);
}

int NextTurn(RulesState& s) {
    if (!IsValidPlayer(s, s.CurPlayerIndex) || s.Winner >= 0) return -1;
    RulesPlayer& cur = PlayerOf(s, s.CurPlayerIndex);
    if (cur.State != GameState::Win) cur.State = GameState::End;
    int next = NextPlayerIndex(s, s.CurPlayerIndex);
    if (next < 0) return -1;
    s.CurPlayerIndex = next;
    PlayerOf(s, next).State = GameState::Start;
    return next;
}

void RemovePlayer(RulesState& s, int player) {
    if (!IsValidPlayer(s, player)) return;
    RulesPlayer& pl = PlayerOf(s, player);
    if (pl.IsRemoved) return;
    pl.IsRemoved = true;
    for (int k = 0; k < PiecesPerPlayer; ++k) ResetToHome(s, {player, k});
    if (pl.State == GameState::Start || pl.State == GameState::MyTurn) pl.State = GameState::End;
}

RollOutcome Roll(RulesState& s, int dice) {
    RollOutcome out;
    out.player = s.CurPlayerIndex;
    out.dice = dice;
    out.nextPlayer = s.CurPlayerIndex;
    if (s.Winner >= 0 || !IsValidPlayer(s, s.CurPlayerIndex) || !IsValidDice(dice)) return out;
    RulesPlayer& p = PlayerOf(s, s.CurPlayerIndex);
    if (p.IsRemoved || p.State != GameState::Start) return out;

    p.State = GameState::MyTurn;
    p.CurDice = dice;
    const detail::PieceMasks masks = detail::MasksOf(p, dice);
    out.movable = static_cast<uint8_t>(masks.movable);
    out.movableCount = Popcount4(masks.movable);
    if (dice == 6) {
        if (++p.Dice6Times == 3) {
            p.Dice6Times = 0;
            out.kind = RollKind::ThirdSix;
            out.movable = 0;
            out.movableCount = 0;
            PassTurn(s, p);
            out.nextPlayer = s.CurPlayerIndex;
            return out;
        }
    } else if (masks.inBase != 0xFu) {
        p.Dice6Times = 0;
    }
    if (out.movable == 0) {
        out.kind = RollKind::NoMove;
        PassTurn(s, p);
        out.nextPlayer = s.CurPlayerIndex;
        return out;
    }
    out.kind = RollKind::Choose;
    return out;
}

MoveResult Move(RulesState& s, int piece) { return detail::MoveWith(s, piece, nullptr); }

MoveResult detail::MoveWith(RulesState& s, int piece, const Occupancy* before) {
    PieceRef ref{s.CurPlayerIndex, piece};
    MoveResult r = Refused(ref, 0);
    if (s.Winner >= 0 || !IsValidPiece(s, ref)) return r;
    RulesPlayer& p = PlayerOf(s, s.CurPlayerIndex);
    r.dice = p.CurDice;
    if (p.State != GameState::MyTurn || p.IsRemoved) return r;
    int from = p.Pieces[static_cast<size_t>(piece)].Step;
    if (!CanMove(from, p.CurDice)) return r;
    MoveChecked(s, ref, MoveTarget(from, p.CurDice), p.CurDice, r, before);
    if (r.won) {
        r.nextPlayer = -1;
    } else if (r.extraTurn) {
        p.State = GameState::Start;
        r.nextPlayer = s.CurPlayerIndex;
    } else {
        PassTurn(s, p);
        r.nextPlayer = s.CurPlayerIndex;
    }
    return r;
}

int RollDice(DiceTable table, RandomSource& random) {
    if (table.empty()) return 0;
    return table[DrawIndex(random, table.size())];
}

int ControllerDice(bool isRobot, DiceTable dices, DiceTable aiDices, RandomSource& random) {
    DiceTable table = isRobot ? aiDices : dices;
    if (table.empty() || dices.empty()) return 0;
    size_t index = DrawIndex(random, dices.size());
    return table[index % table.size()];
}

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
    if (cheatTimes > 62) return INT64_MAX;
    return int64_t{1} << cheatTimes;
}

bool CanChooseCheat(int cheatTimes, int64_t diamonds) {
    return cheatTimes >= 0 && cheatTimes < Defines::AllCheatTimes && diamonds >= CheatCost(cheatTimes);
}

}  // namespace ludo::Rules
