#pragma once
// What the network session shows and where it takes the player, filled by the screens layer. Every
// method has a do-nothing default (a text is its key), so the session runs without a window: tests,
// tools, a program that has not wired its screens yet.
#include <functional>
#include <string>
#include <string_view>

#include "game/records/DeskInfo.h"

namespace ludo {

class SessionScreens {
public:
    virtual ~SessionScreens() = default;

    // The modal wait indicator (WaitTip). Every show is followed by exactly one hide.
    virtual void ShowWait() {}
    virtual void HideWait() {}
    // A short notice with a finished text (CommonTip).
    virtual void Toast(const std::string& text) {}
    // A message with one button (CommonDialog.Alert).
    virtual void Alert(const std::string& text) {}
    // The localised text of a key (LocalizedUtil.T).
    virtual std::string Text(std::string_view key) { return std::string(key); }
    // The name of the interface language, sent with every login.
    virtual std::string LanguageName() { return "English"; }

    // Back to the main menu, closing everything above it (UIStack.BackTo(MainBoard.Group, true)).
    virtual void BackToMainMenu() {}
    // Redraws the main menu if it is open (MainBoard.Refresh).
    virtual void RefreshMainMenu() {}
    // Covers the screen over `seconds`, calls atCover at full cover, then uncovers (Black.FadeOutIn).
    virtual void FadeOutIn(double seconds, std::function<void()> atCover) { atCover(); }

    // The game controller (Ludo) exists.
    virtual bool HasGameController() { return false; }
    // The game board is open with an online game (OnlinePvp or OnlineFriend).
    virtual bool BoardShowsOnlineGame() { return false; }
    // After a reconnection, at full cover: the controller takes over the table (Ludo.OnResume(desk, false)).
    virtual void ResumeTable(const DeskInfoPtr& desk) {}
    // After a relaunch: make the ranked record for the seat desk->myPlayer with this colour and stake,
    // add every desk player and its LudoPlayer, open the board without its matching panel and start
    // the controller from the desk (Ludo.OnResume(desk, true)).
    virtual void RestoreTable(const DeskInfoPtr& desk, int colorIndex, int bet) {}
};

}  // namespace ludo
