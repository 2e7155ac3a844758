/*
 * Turns the server's dice record into display lines and a verdict. DescribeDiceStats() reads the
 * rolls and the per-face arrays through Entry(), formats shares with Percent() and takes the
 * verdict from JudgeDiceStats(). Missing figures become 0, so even a null record gives a full set
 * of lines with the verdict "too few".
 */
#include "ui/profile/DiceStatsView.h"

#include <cstdio>

#include "ui/localization/LString.h"
#include "ui/localization/LocalizedUtil.h"

namespace ludo {
namespace {

constexpr double kUnfairP = 0.001;

// Entry f of an array member, 0 when the member or the entry is missing or not a number.
double Entry(const JObjectPtr& stats, const char* key, int f) {
    JTokenPtr a = stats ? stats[key] : JTokenPtr();
    if (!a || !a->IsArray()) return 0;
    JTokenPtr v = a[f];
    return v && v->IsNumber() ? v->AsDouble() : 0;
}

// Takes a fraction: 0.1667 becomes "16.7%".
std::string Percent(double share) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.1f%%", share * 100.0);
    return buf;
}

}  // namespace

DiceVerdict JudgeDiceStats(const JObjectPtr& stats) {
    if (!stats) return DiceVerdict::TooFew;
    JTokenPtr v = stats["verdict"];
    // The server's own verdict wins over "p"; a code other than 1 or 2 counts as too few.
    if (v && v->IsNumber()) {
        int code = v->AsInt();
        return code == 2 ? DiceVerdict::Unfair : code == 1 ? DiceVerdict::Fair : DiceVerdict::TooFew;
    }
    JTokenPtr p = stats["p"];
    JTokenPtr rolls = stats["rolls"];
    if (!p || !p->IsNumber() || !rolls || !rolls->IsNumber() || rolls->OptInt(0) <= 0) return DiceVerdict::TooFew;
    // The limit itself is still fair: 0.0005 is unfair, 0.001 is fair.
    return p->AsDouble() < kUnfairP ? DiceVerdict::Unfair : DiceVerdict::Fair;
}

DiceStatsLines DescribeDiceStats(const JObjectPtr& stats) {
    DiceStatsLines out;
    JTokenPtr r = stats ? stats["rolls"] : JTokenPtr();
    int rolls = r && r->IsNumber() ? r->OptInt(0) : 0;
    out.rolls = LocalizedUtil::T(LString::PROFILE_DICE_ROLLS, rolls);
    for (int f = 0; f < 6; ++f) {
        int count = static_cast<int>(Entry(stats, "counts", f));
        double expected = Entry(stats, "expected", f);
        // 210 of 1234 rolls give 0.170, shown as 17.0%; with no rolls the share is 0 instead of a
        // division by zero.
        double share = rolls > 0 ? double(count) / double(rolls) : 0;
        out.faces[size_t(f)] =
            LocalizedUtil::T(LString::PROFILE_DICE_FACE, f + 1, count, Percent(share), Percent(expected));
    }
    out.kind = JudgeDiceStats(stats);
    out.verdict = LocalizedUtil::T(out.kind == DiceVerdict::Fair     ? LString::PROFILE_DICE_FAIR
                                   : out.kind == DiceVerdict::Unfair ? LString::PROFILE_DICE_UNFAIR
                                                                     : LString::PROFILE_DICE_FEW);
    return out;
}

}  // namespace ludo
