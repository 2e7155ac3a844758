/*
 * Passes the player module's requests on to the shell's dialogs, menus, sound, ads and analytics.
 * Menu and sound targets are tested first, so a request for one that does not exist is dropped. A
 * video request is the exception: it is still answered when there is no ads module.
 */
#include "app/online/ShellPlayerServices.h"

#include "game/GameInfo.h"
#include "game/Ludo.h"
#include "platform/ads/AdsModule.h"
#include "platform/analytics/StatEvent.h"
#include "ui/audio/AudioManager.h"
#include "ui/dialogs/CommonDialog.h"
#include "ui/localization/LocalizedUtil.h"
#include "ui/menu/MainBoard.h"
#include "ui/menu/MoneyUI.h"
#include "ui/start/GameBoard.h"

namespace ludo {

ShellPlayerServices& ShellPlayerServices::Ins() {
    static ShellPlayerServices services;
    return services;
}

std::string ShellPlayerServices::Text(std::string_view key) { return LocalizedUtil::T(key); }
void ShellPlayerServices::Alert(const std::string& text) { CommonDialog::Alert(text); }

void ShellPlayerServices::RefreshMoney() {
    if (MoneyUI::Ins) MoneyUI::Ins->Refresh();
}

void ShellPlayerServices::RefreshMainMenu() {
    if (MainBoard::Ins) MainBoard::Ins->Refresh();
}

// Without an ads module `finish` is called with null before this function returns, and `start` is
// not called at all. `finish` must therefore be callable, while `start` may be empty.
void ShellPlayerServices::ShowVideo(const std::string& placement, std::function<void()> start,
                                    std::function<void(JObjectPtr)> finish) {
    AdsModule* ads = AdsModule::Get();
    if (!ads) {
        finish(nullptr);
        return;
    }
    // The wrapper drops the argument that the ads module passes, since `start` takes none.
    ads->ShowVideo(placement, [start = std::move(start)](const JObjectPtr&) { if (start) start(); }, std::move(finish));
}

void ShellPlayerServices::VideoPlayStart() {
    if (AudioManager* audio = AudioManager::Ins()) audio->VideoPlayStart();
}

void ShellPlayerServices::VideoPlayCancel() {
    if (AudioManager* audio = AudioManager::Ins()) audio->VideoPlayCancel();
}

void ShellPlayerServices::Stat(const std::string& name) { StatEvent::Send(name); }

// An open board is not enough: game info must exist too, and its mode must be LocalAi.
bool ShellPlayerServices::BoardPlaysLocalAi() {
    return GameBoard::Ins && Ludo::Info && Ludo::Info->Mode == GameMode::LocalAi;
}

}  // namespace ludo
