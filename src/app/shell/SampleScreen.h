#pragma once
#include <memory>

namespace ludo {

class Engine;
class Node;

// The first screen of the desktop program until the game screens arrive: the board with pieces, two
// player panels (avatar, flag, name, turn-timer ring), a die to tap, a speech bubble with an emoji and the
// coin and diamond counters. Tapping the die rolls it (sound, rolling frames) and hops a piece forward.
// Texts and choices come from the layout file "UI/SampleScreen".
class SampleScreen {
public:
    // Builds the screen under the engine's root; null (and an error line) when the layout is missing.
    static std::unique_ptr<SampleScreen> Create(Engine& engine);
    ~SampleScreen();

    Node* Root() const;
    // What a tap on the die does.
    void RollDie();
    int LastRoll() const;
    bool Rolling() const;

    struct Parts;

private:
    SampleScreen();
    std::unique_ptr<Parts> p_;
};

}  // namespace ludo
