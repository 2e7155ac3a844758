#pragma once
// What the game-over dialog says about an online table's dice, from the client's own check of every
// roll it saw against the seed the server revealed at the end.
//
//     verdict = DiceVerdict::Of(verifier.OnReveal(push.Param));   // Game.OnFinish
//     label->SetText(verdict.Text());                              // "Dice verified" or the warning
#include <cstdint>
#include <optional>
#include <string>

#include "online/fair/FairDice.h"

namespace ludo {

struct DiceVerdict {
    enum class Kind {
        None,      // nothing to say: an offline game, or a table without a commitment
        Verified,  // every roll matches the revealed seed
        BadRoll,   // a roll differs from what the seed gives
        BadSeed,   // the revealed seed is not the one committed to at the start
    };
    Kind kind = Kind::None;
    int64_t failedRoll = 0;
    std::string why;  // the verifier's own words, for the log

    static DiceVerdict Of(const std::optional<FairDice::Check>& check);
    // The localised line; empty for None.
    std::string Text() const;
    bool IsWarning() const { return kind == Kind::BadRoll || kind == Kind::BadSeed; }
};

}  // namespace ludo
