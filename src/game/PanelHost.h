#pragma once
#include <string_view>

namespace ludo {

class GameInfo;

// What a player's panel asks of the game it belongs to; the controller is one. A panel without a
// host (before the screen is wired, or after its game has gone) shows nothing of a game and
// ignores taps.
class PanelHost {
public:
    // The game the panel shows, or null.
    virtual const GameInfo* ShownGame() const = 0;
    // A tap on the die of panel `panelIndex`.
    virtual void OnClickDice(int panelIndex) = 0;
    virtual void PlaySfx(std::string_view clipPath) = 0;

protected:
    ~PanelHost() = default;
};

}  // namespace ludo
