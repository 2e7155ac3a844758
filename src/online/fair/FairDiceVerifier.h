#pragma once
#include <cstdint>
#include <optional>
#include <string>

#include "foundation/json/Json.h"
#include "online/fair/FairDice.h"

namespace ludo {

// The client's check of one online table's dice: it gathers the commitment and the client seeds from
// the start push, every roll it sees (its own from the "Game.Dice" answer's "EX", the others' from
// `Game.OnDice` and `Game.OnRobotDice`), and checks them all once the seed is revealed.
//
//     verifier.Begin(desk.id, mySeat, mySeed);         // the seed sent with "Desk.Join"
//     verifier.OnStart(push.Param);                    // Desk.OnStart
//     verifier.OnRoll(resp.Extra, mySeat);             // own roll; OnRoll(push.Param, seat) for others
//     if (auto check = verifier.OnReveal(push.Param))  // Game.OnFinish
//         ShowDiceVerdict(*check);                     // ok, or check->failedRoll and why
class FairDiceVerifier {
public:
    enum class State { Idle, Committed, Verified, Failed };

    // A table this client sits at; `myClientSeed` is the seed it sent (empty when none).
    void Begin(std::string tableId, int mySeat, std::string myClientSeed);
    // The start push, or the desk record of a running table after a reconnection: "diceCommit" and
    // "clientSeeds". A server without fair dice sends neither; the table then stays Idle.
    void OnStart(const JObjectPtr& param);
    // A roll with its "roll" number, "dice" face and, for a cheat, "cheat".
    void OnRoll(const JObjectPtr& param, int seat);
    // The reveal ("diceSeed" of `Game.OnFinish` or of the table-gone push): the verdict, or nothing
    // when the table had no commitment or the push reveals nothing.
    std::optional<FairDice::Check> OnReveal(const JObjectPtr& param);

    State GetState() const { return state_; }
    const FairDice::Record& Record() const { return record_; }

private:
    State state_ = State::Idle;
    int mySeat_ = -1;
    std::string myClientSeed_;
    FairDice::Record record_;
    std::optional<FairDice::Check> broken_;  // a fault seen before the reveal
};

}  // namespace ludo
