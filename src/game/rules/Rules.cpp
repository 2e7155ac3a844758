/*
 * Carries a RulesState through a game: seating, rolls, moves, captures and the passing of the
 * turn. The current player's State drives it: StartGame sets Start, Roll turns Start into MyTurn
 * or passes the turn on, and Move needs MyTurn and gives Start to the same or the next player.
 * ApplyMove and ApplyMoveToStep share MoveTo with Move but leave the turn alone. Step and Pos are
 * written together throughout, because captures compare cells and not steps. Once Winner is set,
 * Roll, Move and NextTurn refuse until RestartGame clears it.
 */
#include "game/rules/Rules.h"

#include <algorithm>
#include <cstdint>

#include "foundation/time/TimeSource.h"

namespace ludo::Rules {

namespace {

// These accessors do not check the index; callers validate the player or piece first.
RulesPlayer& PlayerOf(RulesState& s, int player) { return s.Players[static_cast<size_t>(player)]; }
const RulesPlayer& PlayerOf(const RulesState& s, int player) { return s.Players[static_cast<size_t>(player)]; }
RulesPiece& PieceOf(RulesState& s, PieceRef p) { return PlayerOf(s, p.player).Pieces[static_cast<size_t>(p.piece)]; }
const RulesPiece& PieceOf(const RulesState& s, PieceRef p) {
    return PlayerOf(s, p.player).Pieces[static_cast<size_t>(p.piece)];
}

// The players whose pieces are on the board: a table written from outside may say more than four.
int SeatsInPlay(const RulesState& s) { return std::clamp(s.PlayerCount, 0, MaxPlayers); }

// Back to the base: step 0, on the seat's step-0 square.
void ResetToHome(RulesState& s, PieceRef p) {
    RulesPiece& piece = PieceOf(s, p);
    piece.Step = 0;
    // Pos must change along with Step: the computer's capture test counts pieces by Pos alone and
    // would still see a captured piece on its old cell.
    piece.Pos = PieceSquare(0, PlayerOf(s, p.player).MyPosIndex, s.PlayerCount);
}

// Uniform index in [0, size): the high word of a 64 x 64-bit product.
size_t DrawIndex(RandomSource& random, size_t size) {
    // For size 6, a draw of 2^63 gives 6 * 2^63 / 2^64 = 3, and the largest draw gives 5, so the
    // index stays below size.
    return static_cast<size_t>((static_cast<unsigned __int128>(random.NextU64()) * size) >> 64);
}

// Gives the turn from `cur`, who is in play, to `next`; `next` == `cur` for another roll.
void PassTurnTo(RulesState& s, int cur, int next) {
    // End is written before Start so that with `next` == `cur` the player is left in Start, ready
    // for another roll.
    PlayerOf(s, cur).State = GameState::End;
    s.CurPlayerIndex = next;
    PlayerOf(s, next).State = GameState::Start;
}

MoveResult Refused(PieceRef p, int dice) {
    MoveResult r;
    r.player = p.player;
    r.piece = p.piece;
    r.dice = dice;
    return r;
}

// The move itself, on input already checked: piece `p` goes from its step to `step` (1..57). Into
// `r`, which holds the refusal until then.
void MoveTo(RulesState& s, PieceRef p, int step, int dice, MoveResult& r) {
    // `step` indexes RoadsSq below, so anything outside the track leaves the refusal in `r`.
    if (step < 1 || step >= TrackLength) return;
    r.ok = true;
    RulesPiece& piece = PieceOf(s, p);
    r.from = piece.Step;
    r.to = step;
    piece.Step = step;
    piece.Pos = PieceSquare(step, PlayerOf(s, p.player).MyPosIndex, s.PlayerCount);
    // `sq` is the cell on seat 0's track, while `pos` is the cell turned to the mover's own seat.
    r.sq = Defines::RoadsSq[static_cast<size_t>(step)];
    r.pos = piece.Pos;
    r.finished = step == FinishStep;
    // Reads the Step written above, so the piece that has just arrived counts as home.
    if (r.finished && IsAllPieceEnd(s, p.player)) {
        // The game is over at once; a move onto the finish never lands on anybody.
        r.won = true;
        // ApplyMove and ApplyMoveToStep do not look at Winner, so a later player coming home must
        // not replace the first.
        if (s.Winner < 0) s.Winner = p.player;
        PlayerOf(s, p.player).State = GameState::Win;
        return;
    }
    // The mover must already stand on its new cell, because FindCaptures looks for others with the
    // same Pos.
    r.captured = FindCaptures(s, p);
    for (const PieceRef& c : r.captured) ResetToHome(s, c);
    r.extraTurn = IsExtraTurn(dice, r.finished, !r.captured.empty());
}

int CountPieces(unsigned mask) {
    int n = 0;
    for (int k = 0; k < PiecesPerPlayer; ++k) n += (mask >> k) & 1u;
    return n;
}

// Sixes in a row after roll `dice`: one more on a 6; any other roll clears them, except when every
// piece is still in the base (the count is carried over then). Counted unsigned: a table written
// from outside may hold any count.
int SixesAfter(int had, int dice, bool allInBase) {
    if (dice == 6) return static_cast<int>(static_cast<unsigned>(had) + 1u);
    return allInBase ? had : 0;
}

}  // namespace

// Entry p of `seats` is the seat of player p; entries past playerCount are ignored. The table is
// not started: no State is set to Start, so StartGame must come before the first Roll.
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
        // Bit n of `used` marks seat n as taken: seats 0 and 2 give 5, and a second 2 would find
        // bit 4 set.
        if (seat < 0 || seat > 3 || (used & (1u << seat))) return std::nullopt;
        used |= 1u << seat;
        s.Players[static_cast<size_t>(p)].MyPosIndex = seat;
    }
    return s;
}

std::optional<RulesState> NewGame(int playerCount, int firstPlayer, int myIndex) {
    // Checked here as well as in NewGameWithSeats, because the loop below writes `seats` up to
    // playerCount.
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

// Bit k stands for piece k. With a 6 and pieces on steps 0, 10, 55 and 57, the first two can move
// and the mask is 3. Neither the turn nor IsRemoved is looked at.
uint8_t MovableMask(const RulesState& s, int player, int dice) {
    if (!IsValidPlayer(s, player)) return 0;
    uint8_t mask = 0;
    for (int k = 0; k < PiecesPerPlayer; ++k)
        mask = static_cast<uint8_t>(mask | CanMove(PlayerOf(s, player).Pieces[static_cast<size_t>(k)].Step, dice) << k);
    return mask;
}

int MovableCount(const RulesState& s, int player, int dice) { return CountPieces(MovableMask(s, player, dice)); }

bool IsAllPieceInHome(const RulesState& s, int player) {
    if (!IsValidPlayer(s, player)) return false;
    for (const RulesPiece& p : PlayerOf(s, player).Pieces)
        if (p.Step != 0) return false;
    return true;
}

bool IsAllPieceEnd(const RulesState& s, int player) {
    // An invalid player gives false, so it can never pass for a winner.
    if (!IsValidPlayer(s, player)) return false;
    for (const RulesPiece& p : PlayerOf(s, player).Pieces)
        if (p.Step != FinishStep) return false;
    return true;
}

// Piece k of player p is at 4 * p + k, and a piece in its base is written as 0 instead of its base
// cell.
std::vector<int> BoardPos(const RulesState& s) {
    std::vector<int> slots;
    slots.reserve(static_cast<size_t>(PiecesPerPlayer * s.PlayerCount));
    for (int pl = 0; pl < s.PlayerCount; ++pl)
        for (const RulesPiece& p : PlayerOf(s, pl).Pieces) slots.push_back(p.Step > 0 ? p.Pos : 0);
    return slots;
}

int CountOnSquare(const RulesState& s, int sq) {
    // 0 is what BoardPos writes for a piece in its base, not a square to count on.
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
    // Only the shared ring can hold pieces of two players: home columns and finishes are a seat's own.
    if (!IsCaptureStep(m.Step)) return {};
    // Exactly two pieces off their base on the cell: the mover and one other, of another player.
    int others = 0;
    PieceRef other;
    for (int pl = 0; pl < SeatsInPlay(s); ++pl)
        for (int k = 0; k < PiecesPerPlayer; ++k) {
            const RulesPiece& p = PlayerOf(s, pl).Pieces[static_cast<size_t>(k)];
            // Pieces in a base hold a cell too, so Step > 0 keeps them from being captured or from
            // forming a block.
            if (p.Pos == m.Pos && p.Step > 0 && PieceRef{pl, k} != mover) {
                if (++others > 1) return {};  // a block or a stack: nobody is captured
                other = {pl, k};
            }
        }
    CaptureList out;
    // A lone piece of the mover's own colour also gives `others` == 1, hence the test of the
    // player.
    if (others == 1 && other.player != mover.player) out.push_back(other);
    return out;
}

// Sets a position without playing it: no capture, win or turn change follows. A refused call
// leaves the table as it was.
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

// Takes the steps player by player, four each, so entry 5 is piece 1 of player 1. A short list
// leaves the remaining pieces where they are, and surplus entries are ignored.
bool BoardFromSteps(RulesState& s, std::span<const int> steps) {
    bool ok = true;
    size_t n = std::min(steps.size(), static_cast<size_t>(PiecesPerPlayer * s.PlayerCount));
    for (size_t i = 0; i < n; ++i) {
        PieceRef p{static_cast<int>(i) / PiecesPerPlayer, static_cast<int>(i) % PiecesPerPlayer};
        // PlacePiece stands before `ok` so that it still runs after an earlier entry has failed.
        ok = PlacePiece(s, p, steps[i]) && ok;
    }
    return ok;
}

// Moves to a given step instead of counting from the roll. `dice` is not compared with the
// distance; it is only recorded and used to decide on an extra turn.
MoveResult ApplyMoveToStep(RulesState& s, PieceRef p, int step, int dice) {
    MoveResult r = Refused(p, dice);
    if (!IsValidPiece(s, p) || PlayerOf(s, p.player).IsRemoved) return r;
    int from = PieceOf(s, p).Step;
    // From the base only step 1 is allowed; from step 10, any step from 11 to 57.
    bool ahead = from == 0 ? step == 1 : (step > from && step < TrackLength);
    if (ahead && from < FinishStep) MoveTo(s, p, step, dice, r);
    return r;
}

// Unlike Move, this checks neither whose turn it is nor whether the game is won, and it leaves
// `nextPlayer` unset.
MoveResult ApplyMove(RulesState& s, PieceRef p, int dice) {
    MoveResult r = Refused(p, dice);
    if (!IsValidPiece(s, p) || PlayerOf(s, p.player).IsRemoved) return r;
    const int from = PieceOf(s, p).Step;
    if (CanMove(from, dice)) MoveTo(s, p, MoveTarget(from, dice), dice, r);
    return r;
}

// An invalid `firstPlayer` keeps the current index, and a removed player is skipped. If nobody is
// left, no State changes.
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

// Seats and PlayerCount stay as they are. StartGame comes last because the loop sets everyone to
// NotStart and brings removed players back.
void RestartGame(RulesState& s, int firstPlayer) {
    for (int pl = 0; pl < SeatsInPlay(s); ++pl) {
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

// Does not pass the turn on: after removing the current player, NextTurn must be called, since
// Roll refuses a removed player. A second call for the same player does nothing.
void RemovePlayer(RulesState& s, int player) {
    if (!IsValidPlayer(s, player)) return;
    RulesPlayer& pl = PlayerOf(s, player);
    if (pl.IsRemoved) return;
    pl.IsRemoved = true;
    for (int k = 0; k < PiecesPerPlayer; ++k) ResetToHome(s, {player, k});
    if (pl.State == GameState::Start || pl.State == GameState::MyTurn) pl.State = GameState::End;
}

namespace {
// The first of the `n` players after `from` in list order for whom `removed` is false.
template <class Removed>
int NextNotRemoved(int n, int from, Removed removed) {
    if (n <= 0) return -1;
    // Wraps an index from outside the list: with n = 4, -1 becomes 3, and the walk starts at
    // player 0.
    if (from < 0 || from >= n) from = ((from % n) + n) % n;
    // Bounded walk: with every player removed there is nobody to give the turn to.
    int c = from;
    // The n-th step comes back to `from`, so the only player left follows itself.
    for (int i = 0; i < n; ++i) {
        c = c + 1 == n ? 0 : c + 1;
        if (!removed(c)) return c;
    }
    return -1;
}
}  // namespace

int NextPlayerIndex(std::span<const bool> removed, int from) {
    const int n = static_cast<int>(std::min<size_t>(removed.size(), MaxPlayers));
    return NextNotRemoved(n, from, [removed](int pl) { return removed[static_cast<size_t>(pl)]; });
}

int NextPlayerIndex(const RulesState& s, int from) {
    if (s.PlayerCount > MaxPlayers) return -1;
    return NextNotRemoved(s.PlayerCount, from, [&s](int pl) { return PlayerOf(s, pl).IsRemoved; });
}

// Ends the turn without a roll or a move, and also works when the current player has been removed.
// If nobody is left it returns -1 and the index stays put.
int NextTurn(RulesState& s) {
    const int cur = s.CurPlayerIndex;
    if (!IsValidPlayer(s, cur) || s.Winner >= 0) return -1;
    if (PlayerOf(s, cur).State != GameState::Win) PlayerOf(s, cur).State = GameState::End;
    const int next = NextPlayerIndex(s, cur);
    if (next < 0) return -1;
    s.CurPlayerIndex = next;
    PlayerOf(s, next).State = GameState::Start;
    return next;
}

RollOutcome Roll(RulesState& s, int dice) {
    const int cur = s.CurPlayerIndex;
    RollOutcome out;
    out.player = cur;
    out.dice = dice;
    out.nextPlayer = cur;
    if (s.Winner >= 0 || !IsValidPlayer(s, cur) || !IsValidDice(dice)) return out;
    RulesPlayer& p = PlayerOf(s, cur);
    // Only Start may roll, so a second roll is refused while a move is still owed.
    if (p.IsRemoved || p.State != GameState::Start) return out;
    int finished = 0, home = 0;
    for (int k = 0; k < PiecesPerPlayer; ++k) {
        const int step = p.Pieces[static_cast<size_t>(k)].Step;
        finished += step == FinishStep;
        home += step == 0;
        out.movable = static_cast<uint8_t>(out.movable | CanMove(step, dice) << k);
    }
    if (finished == PiecesPerPlayer) {
        // Only a table rebuilt from steps gets here: a move onto the finish ends the game itself.
        s.Winner = cur;
        p.State = GameState::Win;
        out.kind = RollKind::Won;
        out.movable = 0;
        out.nextPlayer = -1;
        return out;
    }
    p.State = GameState::MyTurn;
    // Move takes its dice from here, not from its caller.
    p.CurDice = dice;
    out.movableCount = CountPieces(out.movable);
    const int sixes = SixesAfter(p.Dice6Times, dice, home == PiecesPerPlayer);
    // With two sixes stored, a third makes 3: the turn is lost, nothing may move and the count
    // starts again.
    if (dice == 6 && sixes == 3) {
        p.Dice6Times = 0;
        out.kind = RollKind::ThirdSix;
        out.movable = 0;
        out.movableCount = 0;
    } else {
        p.Dice6Times = sixes;
        // A 6 gives no second roll by itself: with pieces on 57, 57, 57 and 54 it moves nothing,
        // and the turn passes.
        out.kind = out.movable == 0 ? RollKind::NoMove : RollKind::Choose;
    }
    if (out.kind != RollKind::Choose) {
        // `cur` is not removed, so the walk ends on `cur` at the latest.
        out.nextPlayer = NextPlayerIndex(s, cur);
        PassTurnTo(s, cur, out.nextPlayer);
    }
    return out;
}

MoveResult Move(RulesState& s, int piece) {
    const int cur = s.CurPlayerIndex;
    const PieceRef ref{cur, piece};
    MoveResult r = Refused(ref, 0);
    if (s.Winner >= 0 || !IsValidPiece(s, ref)) return r;
    const RulesPlayer& p = PlayerOf(s, cur);
    const int from = PieceOf(s, ref).Step;
    r.dice = p.CurDice;
    if (p.State != GameState::MyTurn || p.IsRemoved || !CanMove(from, r.dice)) return r;
    MoveTo(s, ref, MoveTarget(from, r.dice), r.dice, r);
    if (!r.ok || r.won) {
        r.nextPlayer = -1;
    } else {
        // An extra turn puts the same player back to Start, so it must roll again before another
        // move.
        r.nextPlayer = r.extraTurn ? cur : NextPlayerIndex(s, cur);
        PassTurnTo(s, cur, r.nextPlayer);
    }
    return r;
}

int RollDice(DiceTable table, RandomSource& random) {
    // 0 is not a die face, so Roll refuses it.
    if (table.empty()) return 0;
    return table[DrawIndex(random, table.size())];
}

int ControllerDice(bool isRobot, DiceTable dices, DiceTable aiDices, RandomSource& random) {
    DiceTable table = isRobot ? aiDices : dices;
    if (table.empty() || dices.empty()) return 0;
    // The index is drawn over `dices` even for a robot, then wrapped into its table: with 6 and 3
    // entries, index 4 reads entry 1. If `aiDices` is the longer one, its entries past the size of
    // `dices` are not drawn.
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

// The price doubles with each use: 1, 2, 4, 8, 16. Above 62 the shift would no longer fit int64_t,
// so the largest value stands in.
int64_t CheatCost(int cheatTimes) {
    if (cheatTimes < 0) return 1;
    if (cheatTimes > 62) return INT64_MAX;
    return int64_t{1} << cheatTimes;
}

// With AllCheatTimes at 5, the fifth purchase (cheatTimes 4) needs 16 diamonds and a sixth is
// refused at any balance. Nothing is deducted here.
bool CanChooseCheat(int cheatTimes, int64_t diamonds) {
    return cheatTimes >= 0 && cheatTimes < Defines::AllCheatTimes && diamonds >= CheatCost(cheatTimes);
}

}  // namespace ludo::Rules
