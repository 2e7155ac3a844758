#pragma once
#include <array>

namespace ludo::Defines {

// The built-in avatars the editor offers, in its order; picture "0" of "Avatars" is the placeholder.
inline constexpr std::array<int, 10> Avatars = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
// Flags of the "Flag" atlas, named "0" to "246"; country 0 is a new player's.
inline constexpr int NationalFlags = 247;

}  // namespace ludo::Defines
