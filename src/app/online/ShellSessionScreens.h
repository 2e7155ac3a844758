#pragma once
// The network session's screens on the desktop program's shell: the wait indicator, toasts and
// alerts of the common dialogs, the main stack, the fade, and the game board for a resumed table.
#include "online/session/SessionScreens.h"

namespace ludo {

class ShellSessionScreens : public SessionScreens {
public:
    static ShellSessionScreens& Ins();

    // Counted: the indicator stays while any blocking request is open (the indicator itself
    // ends with one hide however many shows came before).
    void ShowWait() override;
    void HideWait() override;
    void Toast(const std::string& text) override;
    void Alert(const std::string& text) override;
    std::string Text(std::string_view key) override;
    std::string LanguageName() override;
    // Back to the main menu, when it is open.
    void BackToMainMenu() override;
    void FadeOutIn(double seconds, std::function<void()> atCover) override;
    bool HasGameController() override;
    bool BoardShowsOnlineGame() override;
    void ResumeTable(const DeskInfoPtr& desk) override;
    void RestoreTable(const DeskInfoPtr& desk, int colorIndex, int bet) override;

private:
    int waits_ = 0;
};

}  // namespace ludo
