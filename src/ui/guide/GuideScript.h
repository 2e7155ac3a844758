#pragma once
// The tutorial's script: one row per step, run in order by GuideModule. A row is shown after its
// wait; the player's answer to its tip (a tap on the die, a piece or the text) starts the next row.
#include <array>
#include <optional>
#include <span>
#include <string_view>

#include "game/rules/Defines.h"

namespace ludo {

enum class GuideTarget {
    Die,     // the local player's die: a tap on the tip rolls
    Piece0,  // local piece 0 or 1: a tap on the tip moves it
    Piece1,
    Text,    // no target: a tap on the tip answers it
    None,    // nothing is shown (the last row finishes by itself)
};

// What a row does to a dice table: leave it, put a single forced value, or the normal table.
struct GuideDice {
    enum class Kind { Keep, Single, Normal } kind = Kind::Keep;
    int value = 0;
};

struct GuideRow {
    double wait = 0;
    GuideTarget target = GuideTarget::None;
    bool finger = false;
    std::string_view key;  // tip text; empty: no text
    float offsetX = 0, offsetY = 0;
    GuideDice dices;
    GuideDice aiDices;
    enum class Other { None, HighlightRival, UnhighlightRival, WithCatcher, Finish } other = Other::None;
};

namespace GuideScript {

inline constexpr GuideDice Keep{};
constexpr GuideDice Force(int v) { return {GuideDice::Kind::Single, v}; }
inline constexpr GuideDice Normal{GuideDice::Kind::Normal, 0};

using O = GuideRow::Other;
using T = GuideTarget;

// Row i is the step s = i - 1 (the first row runs before any tip, at Step -1).
inline constexpr std::array<GuideRow, 20> Rows = {{
    {0.0, T::Die, false, "GUIDE_1", 0, -200, Force(4), Force(3)},
    {2.2, T::Die, false, "GUIDE_2", 0, -200, Force(6), Force(4)},
    {1.6, T::Piece0, true, "", -100, 0, Keep, Keep},
    {1.2, T::Die, false, "GUIDE_3", 0, -200, Force(6), Keep},
    {2.0, T::Text, false, "GUIDE_4", 0, -200, Keep, Keep},
    {0.1, T::Die, false, "GUIDE_5", 0, -200, Force(5), Force(4)},
    {3.0, T::Text, false, "GUIDE_6", 0, -200, Force(6), Force(4)},
    {1.0, T::Die, false, "", 0, 0, Force(6), Normal},
    {2.0, T::Die, false, "GUIDE_7", 0, -200, Force(6), Keep, O::HighlightRival},
    {2.0, T::Piece0, true, "GUIDE_8", 0, -200, Force(6), Normal, O::UnhighlightRival},
    {2.0, T::Die, false, "GUIDE_9", 0, 0, Force(5), Keep},
    {2.0, T::Text, false, "GUIDE_10", 0, 0, Force(6), Keep, O::WithCatcher},
    {0.1, T::Die, false, "GUIDE_11", 0, -200, Force(6), Keep},
    {2.0, T::Die, false, "GUIDE_12", 0, -200, Force(5), Force(1)},
    {2.4, T::Die, false, "GUIDE_13", 0, 200, Force(6), Keep},
    {2.0, T::Die, false, "GUIDE_14", 0, 200, Force(3), Keep},
    {1.6, T::Piece1, true, "GUIDE_15", 0, 200, Force(6), Keep},
    {0.6, T::Die, false, "GUIDE_16", 0, 200, Force(6), Keep},
    {2.4, T::Die, false, "GUIDE_17", 0, 200, Force(5), Keep},
    {2.4, T::Text, false, "GUIDE_18", 0, -150, Keep, Keep, O::Finish},
}};

// The row of step s, or none once the script is over (s of 19 or more).
inline std::optional<GuideRow> RowOf(int step) {
    size_t i = static_cast<size_t>(step + 1);
    if (step < -1 || i >= Rows.size()) return std::nullopt;
    return Rows[i];
}

// The computer's piece the script points out before its capture, and how long after the last tip
// the finish follows without a tap.
inline constexpr int RivalPiece = 2;
inline constexpr double FinishDelay = 1.0;

}  // namespace GuideScript
}  // namespace ludo
