/*
 * Shows the network session's state on the shell: waiting, messages, fades and the game board.
 * Most calls go straight to a shell dialog or test that a screen exists first. The wait indicator
 * keeps a count between calls, and RestoreTable rebuilds a whole game board from the server's
 * desk.
 */
#include "app/online/ShellSessionScreens.h"

#include <memory>

#include "foundation/log/Log.h"
#include "game/GameInfo.h"
#include "game/Ludo.h"
#include "game/LudoPlayer.h"
#include "game/LudoRes.h"
#include "ui/dialogs/Black.h"
#include "ui/dialogs/CommonDialog.h"
#include "ui/dialogs/CommonTip.h"
#include "ui/dialogs/WaitTip.h"
#include "ui/localization/LanguageEnum.h"
#include "ui/localization/Localization.h"
#include "ui/localization/LocalizedUtil.h"
#include "ui/start/GameBoard.h"
#include "ui/start/ModMenu.h"
#include "ui/menu/MainBoard.h"
#include "ui/menu/MenuReturn.h"

namespace ludo {

ShellSessionScreens& ShellSessionScreens::Ins() {
    static ShellSessionScreens screens;
    return screens;
}

// Only the first open request shows the indicator and only the last one to end hides it: show,
// show, hide, hide takes the count through 1, 2, 1, 0, and the indicator goes at 0.
void ShellSessionScreens::ShowWait() {
    if (waits_++ == 0) WaitTip::Show();
}

void ShellSessionScreens::HideWait() {
    // A surplus hide is ignored. If the count fell to -1, the next ShowWait would not find 0 and
    // would show nothing.
    if (waits_ == 0) return;
    if (--waits_ == 0) WaitTip::Hide();
}

void ShellSessionScreens::Toast(const std::string& text) { CommonTip::Show(text); }
void ShellSessionScreens::Alert(const std::string& text) { CommonDialog::Alert(text); }
std::string ShellSessionScreens::Text(std::string_view key) { return LocalizedUtil::T(key); }
// The qualifier is needed because this method's own name hides the free function.
std::string ShellSessionScreens::LanguageName() { return ludo::LanguageName(Localization::Language()); }

void ShellSessionScreens::BackToMainMenu() {
    if (ModMenu::Ins && MainBoard::Group) ReturnToMenu();
}

void ShellSessionScreens::FadeOutIn(double seconds, std::function<void()> atCover) {
    Black::FadeOutIn(seconds, std::move(atCover), nullptr);
}

bool ShellSessionScreens::HasGameController() { return Ludo::Ins() != nullptr; }

bool ShellSessionScreens::BoardShowsOnlineGame() { return GameBoard::Ins && Ludo::Info && Ludo::Info->IsOnline(); }

void ShellSessionScreens::ResumeTable(const DeskInfoPtr& desk) {
    if (Ludo* l = Ludo::Ins()) l->OnResume(*desk, false);
}

// Builds the game info from the desk, opens the board with it, then prepares the controller and
// resumes. `desk` and its `myPlayer` must not be null.
void ShellSessionScreens::RestoreTable(const DeskInfoPtr& desk, int colorIndex, int bet) {
    int mySeat = desk->myPlayer->Index;
    // Always a ranked record: the desk's own mode is not consulted.
    GameInfoPtr info = GameInfo::LoadOnline(mySeat, colorIndex, bet);
    info->DeskInfo = desk;
    for (const DeskPlayerInfoPtr& p : desk->players) {
        info->DeskPlayers.push_back(p);
        // The player's own seat takes the given colour, the others their seat number modulo 4, so
        // seat 5 gets colour 1.
        int color = p->Index == mySeat ? colorIndex : p->Index % 4;
        info->Players.push_back(std::make_shared<LudoPlayer>(p->Index, color, false, GameState::NotStart));
    }
    GameBoard::Show(info, desk);
    Ludo* l = Ludo::Ins();
    // Can only be tested after Show. Without a controller or its `Res` the board did not open, and
    // the steps below would dereference null.
    if (!l || !l->Res) {
        Log::Error("恢复游戏: 游戏界面未能打开");
        return;
    }
    if (l->Res->goMatching) l->Res->goMatching->SetActive(false);
    l->Players = info->Players;
    info->TempPlayers = info->DeskPlayers;
    l->SetPosAndColor();
    l->Res->AdaptMap(*info);
    l->Init();
    l->SetPlayerInfo();
    l->StartGame();
    // Comes last, so the desk's state is applied to a game already set up and started. The flag is
    // true here and false in ResumeTable, where the board was already in play.
    l->OnResume(*desk, true);
}

}  // namespace ludo
