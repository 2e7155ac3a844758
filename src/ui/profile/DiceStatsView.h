#pragma once
// The "my dice" figures of the profile: how often each face came up at the player's online tables
// against the share the tables in force expected, and the verdict of the server's chi-square test,
// from the answer of "User.DiceStats":
//
//   DiceStatsLines lines = DescribeDiceStats(resp.Ret->AsObject());
//   rollsText->SetText(lines.rolls); for (i) rowText[i]->SetText(lines.faces[i]); verdict->SetText(lines.verdict);
#include <array>
#include <string>

#include "foundation/json/JToken.h"

namespace ludo {

enum class DiceVerdict { TooFew, Fair, Unfair };

struct DiceStatsLines {
    std::string rolls;               // "1,234 rolls at online tables"
    std::array<std::string, 6> faces;  // "⚀ 1: 210 (17.0%) expected 16.7%"
    std::string verdict;
    DiceVerdict kind = DiceVerdict::TooFew;
};

// Fair unless p < 0.001; too few while any face expects fewer than five rolls (the server's
// "verdict" 0). A record without "verdict" is judged by its "p".
DiceVerdict JudgeDiceStats(const JObjectPtr& stats);
DiceStatsLines DescribeDiceStats(const JObjectPtr& stats);

}  // namespace ludo
