#pragma once
// Whole games played by computer players on every seat, with no engine: for benchmarks, tests and
// the server's robots.
#include <string>

#include "game/rules/ComputerPlayer.h"

namespace ludo::Rules {

struct PlayStep {
    int player = -1;
    RollOutcome roll;
    BestPiece choice;   // when the roll asked for a choice
    MoveResult move;    // move.ok when a piece moved
};

// One roll of the current player from NormalDices and, when it must choose, the computer's move.
// The table must have been started (StartGame). A finished game yields a refused roll.
PlayStep PlayOneStep(RulesState& s, RandomSource& random);

struct GameSummary {
    bool finished = false;  // a winner before maxRolls
    int winner = -1;
    int rolls = 0;
    int moves = 0;
    int captures = 0;
};

// Plays from the current position until a player wins or maxRolls rolls have been made.
GameSummary PlayGame(RulesState& s, RandomSource& random, int maxRolls = 100000);

// Checks the table for broken invariants: counts, indexes, steps in 0..57, each Pos the cell of its
// step on its seat's track, seats distinct, states consistent. Empty when all hold, else the first fault.
std::string CheckInvariants(const RulesState& s);

}  // namespace ludo::Rules
