#pragma once
// The rules of a game as small functions over plain state, shared by the animated game and the
// reference server so that they never disagree. Nothing here logs or reads the clock; random
// numbers come from the RandomSource passed in.
//
// Two levels:
//  - Piece rules on one piece or one square: CanMove, MoveTarget, FindCaptures, IsExtraTurn,
//    NextPlayerIndex, GetBestPiece (ComputerPlayer.h). The game mirrors its pieces into a
//    RulesState (Step, Pos, MyPosIndex, IsRemoved) and asks these around its animations:
//
//      int target = Rules::MoveTarget(piece.Step, dice);        // MoveStep; -1: "Step Overflow"
//      auto move = Rules::ApplyMove(table, {player, piece}, dice);  // after the last hop:
//      for (auto victim : move.captured) ...;                  // ResetToHome(true, false)
//      // offline: move.extraTurn ? roll again : NextTurn
//
//    A server target ("sq" of Game.OnMovePiece, a code of seat 0's track) is
//    ApplyMoveToStep(table, {player, piece}, StepOfSq(sq), dice).
//  - The turn flow on a whole table, the way an offline game runs it: StartGame, Roll, Move,
//    NextTurn, RemovePlayer. The server validates "Game.Dice" with Roll and "Game.PieceMove" with
//    Move (after checking that its "dice" is the player's CurDice), and maps the outcomes to its
//    pushes:
//
//      auto table = *Rules::NewGame(4, /*firstPlayer*/ 0);
//      Rules::StartGame(table);
//      auto roll = Rules::Roll(table, dice);                 // refused: not Accepted()
//      if (roll.kind == Rules::RollKind::Choose) {
//          auto move = Rules::Move(table, piece);            // Game.OnMovePiece {index, piece, sq = move.sq}
//          // move.won -> Game.OnFinish; move.extraTurn -> Game.OnTurnStart for the same player;
//          // otherwise Game.OnTurnEnd (table.CurPlayerIndex already names the next player).
//      } else if (roll.TurnPassed()) {
//          // Game.OnTurnEnd: nothing could move, or the third six in a row.
//      } else if (roll.kind == Rules::RollKind::Won) {
//          // Game.OnFinish: a rebuilt table's player already had all four pieces on the finish.
//      }
//
// Players are addressed by player index (place in the player list, BoardPos slot 4 * index);
// their seat (MyPosIndex) only turns the track. The server keeps seats as client 0 sees them
// (NewGame's default), which every client's seats are a turn of (SeatOfPlayer).
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "game/rules/Defines.h"
#include "game/rules/Track.h"

namespace ludo {
class RandomSource;
}

namespace ludo::Rules {

struct RulesPiece {
    int Step = 0;                     // 0 in the base, 1..57 on the track
    int Pos = Defines::RoadsSq[0];    // cell code in seat coordinates; in the base, code 6 until
                                      // the piece is first sent home, then its seat's step-0 square
};

struct RulesPlayer {
    int MyPosIndex = 0;               // seat 0..3
    GameState State = GameState::NotStart;
    int CurDice = 0;                  // the roll being played, 0 when none
    int Dice6Times = 0;               // sixes rolled in a row; carried over turns like the game does
    bool IsRemoved = false;
    std::array<RulesPiece, PiecesPerPlayer> Pieces{};
};

struct RulesState {
    int PlayerCount = 0;              // 2..4
    int CurPlayerIndex = 0;
    int Winner = -1;                  // player index once a player has all four pieces on 57
    std::array<RulesPlayer, MaxPlayers> Players{};
};

struct PieceRef {
    int player = -1;
    int piece = -1;
    constexpr bool operator==(const PieceRef&) const = default;
};

// At most one piece is ever captured (a capture needs exactly two pieces on the square); the list
// has room for two because the rule looks at the first and the last piece on the square.
struct CaptureList {
    std::array<PieceRef, 2> items{};
    int count = 0;
    bool empty() const { return count == 0; }
    int size() const { return count; }
    const PieceRef* begin() const { return items.data(); }
    const PieceRef* end() const { return items.data() + count; }
    void push_back(PieceRef p) { items[static_cast<size_t>(count++)] = p; }
};

// ---- Table set-up --------------------------------------------------------------------------

// A fresh table: every piece in its base, seats as on the screen of the client `myIndex` (the
// server uses 0), first player `firstPlayer`, every player NotStart. nullopt for a player count
// outside 2..4 or indexes outside the table.
std::optional<RulesState> NewGame(int playerCount, int firstPlayer = 0, int myIndex = 0);

// The same with seats given explicitly (seats[p] for player p, each 0..3, all different).
std::optional<RulesState> NewGameWithSeats(int playerCount, std::span<const int> seats, int firstPlayer = 0);

inline bool IsValidPlayer(const RulesState& s, int player) {
    return player >= 0 && player < MaxPlayers && player < s.PlayerCount;
}
inline bool IsValidPiece(const RulesState& s, PieceRef p) {
    return IsValidPlayer(s, p.player) && p.piece >= 0 && p.piece < PiecesPerPlayer;
}

// ---- Piece rules ---------------------------------------------------------------------------

// A die face 1..6. Anything else (0 = no roll, or values from outside) moves nothing.
constexpr bool IsValidDice(int dice) { return dice >= 1 && dice <= 6; }

// Whether a piece on `step` may move with roll `dice`: out of the base only on a 6, never past the
// finish (it need not land on it exactly to move closer), never once on the finish.
constexpr bool CanMove(int step, int dice) {
    if (!IsValidDice(dice)) return false;
    if (step == 0) return dice == 6;
    return step >= 1 && step <= FinishStep - dice;
}

// The step a move with `dice` ends on: 1 from the base (the start square, whatever the roll),
// otherwise step + dice; -1 when that is past the finish or the input is out of range. Does not
// apply the six rule of the base (CanMove does).
constexpr int MoveTarget(int step, int dice) {
    if (!IsValidDice(dice) || step < 0 || step >= FinishStep) return -1;
    const int to = step == 0 ? 1 : step + dice;
    return to < TrackLength ? to : -1;
}

// Current state of a piece as the board shows it between rolls (Home, Normal, Safe, End).
PieceState StateOf(const RulesState& s, PieceRef p);

// Bit k set when piece k of `player` may move with `dice` (the pieces the game marks Wait).
uint8_t MovableMask(const RulesState& s, int player, int dice);
int MovableCount(const RulesState& s, int player, int dice);
bool IsAllPieceInHome(const RulesState& s, int player);
bool IsAllPieceEnd(const RulesState& s, int player);

// The occupancy list: 4 * PlayerCount slots, slot 4 * player + piece holds the piece's Pos while
// it is on the track and 0 in the base. Two pieces share a square when two slots hold the same code.
std::vector<int> BoardPos(const RulesState& s);
// Number of pieces on the track whose Pos is sq (0 never counts).
int CountOnSquare(const RulesState& s, int sq);

// The capture rule, for piece `mover` that has just landed (its Step and Pos already set): only
// when exactly two pieces stand on the square and the mover's step is not safe; the first and the
// last piece there (in slot order) are captured when they belong to another player. Three or more
// pieces (a block of two, or a stack) capture nothing, and pieces of one player never capture
// each other.
CaptureList FindCaptures(const RulesState& s, PieceRef mover);

// Whether a finished move earns another roll: a 6, a piece on the finish, or a capture.
constexpr bool IsExtraTurn(int dice, bool finished, bool captured) { return dice == 6 || finished || captured; }

// Puts a piece on `step` at once without any capture (rebuilding a position); step 0 sends it to
// its base. False (nothing changed) for a step outside 0..57.
bool PlacePiece(RulesState& s, PieceRef p, int step);

// Every piece from a list of steps, 4 per player in player order (the server's mvList, the
// tutorial's GuidePieceSteps). Entries beyond the table are ignored; false if any was out of range.
bool BoardFromSteps(RulesState& s, std::span<const int> steps);

struct MoveResult {
    bool ok = false;          // false: the move was refused and nothing changed
    int player = -1;
    int piece = -1;
    int dice = 0;
    int from = 0;             // steps
    int to = 0;
    int sq = 0;               // Defines::RoadsSq[to]: the target as the server names it
    int pos = 0;              // the cell in seat coordinates
    CaptureList captured;     // sent back to their bases
    bool finished = false;    // the piece reached step 57
    bool won = false;         // the player now has all four pieces on 57
    bool extraTurn = false;   // 6, finish or capture (never after a win)
    int nextPlayer = -1;      // with Move: who rolls next (-1 once the game is over)
};

// Moves a piece with a roll and resolves the capture, without touching turn states. Refused
// (ok = false) when the piece may not move with that roll.
MoveResult ApplyMove(RulesState& s, PieceRef p, int dice);
// Moves a piece to a given step (a move announced by the server). Refused for a step outside
// 1..57 or not ahead of the piece. `dice` is only recorded and used for the extra-turn flag.
MoveResult ApplyMoveToStep(RulesState& s, PieceRef p, int step, int dice);

// ---- Turn flow -----------------------------------------------------------------------------

// The player after `from` in list order that is not removed (from itself when it is the only one
// left); -1 when every player is removed.
int NextPlayerIndex(const RulesState& s, int from);
// The same from the players' removed flags alone (one per player), for a caller without a table.
int NextPlayerIndex(std::span<const bool> removed, int from);

// The first turn: the current player (CurPlayerIndex, or `firstPlayer` when given) gets Start.
void StartGame(RulesState& s, int firstPlayer = -1);

// The same players again from the start (rematch, restart): every piece home, every player as
// new (NotStart, not removed, no sixes counted, no roll), no winner; then StartGame(firstPlayer).
void RestartGame(RulesState& s, int firstPlayer);

// Passes the turn: the current player gets End (unless it has won), the next player that is not
// removed becomes current and gets Start. Returns the new current player, -1 when none is left.
int NextTurn(RulesState& s);

// Removes a player who left: its pieces go home, a Start/MyTurn state becomes End. The turn is
// not passed (call NextTurn when it was the current player's).
void RemovePlayer(RulesState& s, int player);

enum class RollKind {
    Refused,      // not in state Start, game over, or not a die face; nothing changed
    Choose,       // at least one piece may move: call Move
    NoMove,       // no piece can use the roll: the turn passed
    ThirdSix,     // the third six in a row is not played: the turn passed
    Won,          // every piece of the player already stood on the finish (a rebuilt table): it
                  // wins now, nothing is rolled and the game is over
};

struct RollOutcome {
    RollKind kind = RollKind::Refused;
    int player = -1;
    int dice = 0;
    uint8_t movable = 0;      // bit k: piece k may move
    int movableCount = 0;
    int nextPlayer = -1;      // the current player after the roll (the same one for Choose)
    bool Accepted() const { return kind != RollKind::Refused; }
    bool TurnPassed() const { return kind == RollKind::NoMove || kind == RollKind::ThirdSix; }
};

// The current player plays roll `dice`: State Start -> MyTurn, the three-sixes rule, the
// evaluation of its pieces; when nothing can move the turn passes at once. A player whose four
// pieces are on the finish wins instead (Won: Winner set, State Win).
RollOutcome Roll(RulesState& s, int dice);

// The current player moves piece `piece` with its roll (State MyTurn): capture, win, then an
// extra turn (State Start again) or the turn passes. Refused when the piece may not move.
MoveResult Move(RulesState& s, int piece);

// ---- Dice ----------------------------------------------------------------------------------

// One entry of the table, drawn uniformly; 0 (no roll) for an empty table.
int RollDice(DiceTable table, RandomSource& random);

// The controller's draw: a computer player rolls from aiDices, a human from dices, the index being
// drawn over the length of `dices` in both cases (so while the tutorial gives humans a one-entry
// table a computer player rolls the first entry of its own). An index beyond aiDices wraps.
int ControllerDice(bool isRobot, DiceTable dices, DiceTable aiDices, RandomSource& random);

// The cheat table of choice 0..3 (even, odd, high, low); NormalDices for any other value.
DiceTable CheatDices(int choice);

// Whether a cheat may be chosen: CheatTimes <= 4 and at least 2^CheatTimes diamonds.
bool CanChooseCheat(int cheatTimes, int64_t diamonds);
// The diamonds the next cheat costs: 2^CheatTimes (1, 2, 4, 8, 16).
int64_t CheatCost(int cheatTimes);

}  // namespace ludo::Rules
