/*
 * Plays games with the computer choosing for every seat, and checks a table for consistency.
 * PlayOneStep and PlayGame draw from NormalDices, hand the value to Roll and, only when Roll
 * leaves a choice, take a piece from GetBestPiece and give it to Move. Roll and Move pass the turn
 * on themselves, so nothing here writes CurPlayerIndex. CheckInvariants only reads the table and
 * stops at the first fault.
 */
#include "game/rules/AutoPlay.h"

#include "foundation/time/TimeSource.h"

namespace ludo::Rules {

PlayStep PlayOneStep(RulesState& s, RandomSource& random) {
    PlayStep step;
    // Read before the roll, because a roll without a choice already passes the turn on.
    step.player = s.CurPlayerIndex;
    step.roll = Roll(s, RollDice(Defines::NormalDices, random));
    if (step.roll.kind == RollKind::Choose) {
        step.choice = GetBestPiece(s, step.player, step.roll.dice, step.roll.movable);
        step.move = Move(s, step.choice.piece);
    }
    return step;
}

GameSummary PlayGame(RulesState& s, RandomSource& random, int maxRolls) {
    GameSummary g;
    while (s.Winner < 0 && g.rolls < maxRolls) {
        const RollOutcome roll = Roll(s, RollDice(Defines::NormalDices, random));
        // A refused roll changes nothing and is not counted, so going on would repeat it forever.
        if (!roll.Accepted()) break;  // nobody left who can roll
        ++g.rolls;
        if (roll.kind != RollKind::Choose) continue;
        const MoveResult move = Move(s, GetBestPiece(s, roll.player, roll.dice, roll.movable).piece);
        if (move.ok) {
            ++g.moves;
            g.captures += move.captured.size();
        }
    }
    g.winner = s.Winner;
    g.finished = s.Winner >= 0;
    return g;
}

namespace {
std::string Where(int player, int piece = -1) {
    std::string w = "player " + std::to_string(player);
    if (piece >= 0) w += " piece " + std::to_string(piece);
    return w + ": ";
}
}  // namespace

std::string CheckInvariants(const RulesState& s) {
    // These two come first, since the checks below index Players by them.
    if (s.PlayerCount < 2 || s.PlayerCount > MaxPlayers) return "player count " + std::to_string(s.PlayerCount);
    if (!IsValidPlayer(s, s.CurPlayerIndex)) return "current player " + std::to_string(s.CurPlayerIndex);
    unsigned seats = 0;
    int winners = 0, active = 0;
    for (int pl = 0; pl < s.PlayerCount; ++pl) {
        const RulesPlayer& p = s.Players[static_cast<size_t>(pl)];
        if (p.MyPosIndex < 0 || p.MyPosIndex > 3 || (seats & (1u << p.MyPosIndex))) return Where(pl) + "seat";
        seats |= 1u << p.MyPosIndex;
        // Roll clears the count on the third six in a row, so 2 is the highest value it leaves.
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
                // A piece in its base may hold the unturned step-0 cell or the seat's own one,
                // which ResetToHome writes.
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
    // RemovePlayer does not move the turn, so this is also reported between removing the current
    // player and calling NextTurn. With everybody removed the turn has nowhere to go, and the
    // index is accepted.
    if (active > 0 && s.Players[static_cast<size_t>(s.CurPlayerIndex)].IsRemoved) return "a removed player has the turn";
    return {};
}

}  // namespace ludo::Rules
