/*
 * Gathers the dice data of one table as pushes arrive and judges it when the seed is revealed.
 * Begin comes first, since it clears everything and sets the seat and seed that OnStart looks for.
 * A commitment moves the state to Committed, the only state in which rolls and a reveal are
 * accepted. Faults noticed on the way are kept in broken_ and decide the verdict in place of
 * FairDice::Verify.
 */
#include "online/fair/FairDiceVerifier.h"

#include <algorithm>

namespace ludo {
namespace {

std::optional<int64_t> Integer(const JObjectPtr& o, std::string_view key) {
    JTokenPtr t = o ? o->Find(key) : nullptr;
    if (!t || !t->IsNumber()) return std::nullopt;
    return t->GetLong();
}

}  // namespace

void FairDiceVerifier::Begin(std::string tableId, int mySeat, std::string myClientSeed) {
    *this = FairDiceVerifier();
    record_.table = std::move(tableId);
    mySeat_ = mySeat;
    myClientSeed_ = FairDice::NormalClientSeed(myClientSeed);
}

void FairDiceVerifier::OnStart(const JObjectPtr& param) {
    JTokenPtr commit = param ? param->Find("diceCommit") : nullptr;
    auto text = commit ? commit->GetString() : std::nullopt;
    // Without a commitment nothing changes, including the rolls gathered so far.
    if (!text) return;
    // A rematch at the same table starts a new round of rolls under a new seed.
    record_.diceCommit = *text;
    record_.diceSeed.clear();
    record_.clientSeeds.clear();
    record_.rolls.clear();
    broken_.reset();
    state_ = State::Committed;
    JTokenPtr seeds = param->Find("clientSeeds");
    if (JArrayPtr list = seeds ? seeds->GetArray() : nullptr)
        for (int32_t i = 0; i < list->Count(); ++i) record_.clientSeeds.push_back(list->ItemAt(i)->OptString());
    // A server that left out this client's seed could have chosen the faces after seeing it.
    if (!myClientSeed_.empty()) {
        // Both sides are compared in lowercase, so a server that changed only the case still
        // passes.
        bool mine = mySeat_ >= 0 && size_t(mySeat_) < record_.clientSeeds.size() &&
                    FairDice::NormalClientSeed(record_.clientSeeds[size_t(mySeat_)]) == myClientSeed_;
        if (!mine) broken_ = FairDice::Check{false, 0, "the server did not use this device's seed"};
    }
}

void FairDiceVerifier::OnRoll(const JObjectPtr& param, int seat) {
    if (state_ != State::Committed) return;
    auto roll = Integer(param, "roll");
    auto face = Integer(param, "dice");
    if (!roll || !face || *roll < 1) {
        if (!broken_) broken_ = FairDice::Check{false, 0, "a roll arrived without its number"};
        return;
    }
    FairDice::Roll r{*roll, seat, int(Integer(param, "cheat").value_or(FairDice::NoCheat)), int(*face)};
    if (!FairDice::IsCheat(r.cheat)) r.cheat = FairDice::NoCheat;
    auto& rolls = record_.rolls;
    // Inserting by roll number keeps the list rising, as Verify demands, even when roll 5 arrives
    // after roll 6.
    auto at = std::lower_bound(rolls.begin(), rolls.end(), r.roll,
                               [](const FairDice::Roll& x, int64_t n) { return x.roll < n; });
    if (at != rolls.end() && at->roll == r.roll) {
        // The same roll shown twice must show the same face.
        if (at->face != r.face && !broken_)
            broken_ = FairDice::Check{false, r.roll, "the roll was shown with two different faces"};
        return;
    }
    rolls.insert(at, r);
}

std::optional<FairDice::Check> FairDiceVerifier::OnReveal(const JObjectPtr& param) {
    if (state_ != State::Committed) return std::nullopt;
    JTokenPtr seed = param ? param->Find("diceSeed") : nullptr;
    auto text = seed ? seed->GetString() : std::nullopt;
    // The state stays Committed, so a later push can still bring the seed.
    if (!text) return std::nullopt;
    record_.diceSeed = *text;
    // An earlier fault wins even if the recorded faces would all match.
    FairDice::Check check = broken_ ? *broken_ : FairDice::Verify(record_);
    state_ = check.ok ? State::Verified : State::Failed;
    return check;
}

}  // namespace ludo
