#pragma once
// The start screen of the scene "Menu" and owner of the main screen stack. When it starts it picks
// the language, loads the text tables, creates and starts the client host, then shows the first
// screen. Every screen and dialog opens on it:
//
//   ModMenu::Ins->Overlay({"UI/AlphaBGBlock", "UI/CommonDialog"}, args);
//   ModMenu::Ins->Back(true);
//
// The back key (Escape on the desktop) goes to the topmost group only: the first receiver there
// that takes it (a back button, a screen that asks before leaving, the root screen) acts; a group
// without one is closed, except the last one on the stack.
#include <functional>
#include <memory>

#include "ui/localization/LResources.h"
#include "ui/stack/UIMod.h"

namespace ludo {

class ModMenu : public UIModOf<ModMenu> {
public:
    ModMenu();
    ~ModMenu() override;

    // Run once, after the first screen of the first start is shown (a game asked for on the command
    // line); a restart of the client does not run it again.
    static void SetStartAction(std::function<void()> action);

    // What the back key does now (also for tests).
    void HandleBackKey();

protected:
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    void ShowFirstScreen();
    std::unique_ptr<LResources> res_;
    int pauseListener_ = 0;
};

}  // namespace ludo
