/*
 * Quits on the back key through the action given to SetQuit, or through the engine when there is
 * none; a disabled component passes the key on.
 */
#include "ui/start/NativeBackPress.h"

#include "engine/Engine.h"

namespace ludo {
namespace {

std::function<void()>& Quit() {
    static std::function<void()> quit;
    return quit;
}

}  // namespace

void NativeBackPress::SetQuit(std::function<void()> quit) { Quit() = std::move(quit); }

bool NativeBackPress::OnUIBackKey() {
    if (!IsActiveAndEnabled()) return false;
    if (Quit()) Quit()();
    else if (Engine* e = GetEngine()) e->Quit();
    return true;
}

}  // namespace ludo
