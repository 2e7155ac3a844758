#pragma once
#include <functional>

#include "engine/Component.h"
#include "ui/stack/UICallbacks.h"

namespace ludo {

// On the root screen: the back key there leaves the application. On a phone the native side is
// asked to quit (SetQuit); on the desktop the program ends.
class NativeBackPress : public Component, public IUIBackKey {
public:
    bool OnUIBackKey() override;
    // What quitting means on this platform; empty: end the engine's frame loop.
    static void SetQuit(std::function<void()> quit);
};

}  // namespace ludo
