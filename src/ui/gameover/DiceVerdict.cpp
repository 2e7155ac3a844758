/*
 * Turns the outcome of the dice check into a verdict and its localised line; a missing check
 * yields None and empty text.
 */
#include "ui/gameover/DiceVerdict.h"

#include "ui/localization/LocalizedUtil.h"

namespace ludo {

DiceVerdict DiceVerdict::Of(const std::optional<FairDice::Check>& check) {
    DiceVerdict v;
    if (!check) return v;
    if (check->ok) {
        v.kind = Kind::Verified;
        return v;
    }
    v.why = check->why;
    v.failedRoll = check->failedRoll;
    // Roll numbers above 0 name the bad roll: failedRoll 7 gives BadRoll and a text with 7, while
    // 0 gives BadSeed.
    v.kind = check->failedRoll > 0 ? Kind::BadRoll : Kind::BadSeed;
    return v;
}

std::string DiceVerdict::Text() const {
    switch (kind) {
        case Kind::None: return {};
        case Kind::Verified: return LocalizedUtil::T("UI_ONLINEGAMEOVERDIALOG_DICE_OK");
        case Kind::BadRoll: return LocalizedUtil::T("UI_ONLINEGAMEOVERDIALOG_DICE_BAD", failedRoll);
        case Kind::BadSeed: return LocalizedUtil::T("UI_ONLINEGAMEOVERDIALOG_DICE_BAD_SEED");
    }
    return {};
}

}  // namespace ludo
