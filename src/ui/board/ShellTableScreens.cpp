/*
 * Carries out the table's screen requests with the shell's own dialogs, texts, usage events and
 * clock. Calls go straight to the matching service, and those aimed at a dialog do nothing while
 * it is closed.
 */
#include "ui/board/ShellTableScreens.h"

#include "foundation/time/TimeSource.h"
#include "platform/analytics/StatEvent.h"
#include "ui/chat/ChatDialog.h"
#include "ui/dialogs/CommonDialog.h"
#include "ui/dialogs/CommonTip.h"
#include "ui/dialogs/InputDialog.h"
#include "ui/localization/LocalizedUtil.h"
#include "ui/menu/MenuEntries.h"
#include "ui/menu/MenuReturn.h"

namespace ludo {

// Built on the first call and shared from then on, so hooks set on it hold for every table that
// uses it.
ShellTableScreens& ShellTableScreens::Ins() {
    static ShellTableScreens screens;
    return screens;
}

void ShellTableScreens::Alert(const std::string& text, std::function<void()> onConfirm) {
    CommonDialog::Alert(text, std::move(onConfirm));
}

void ShellTableScreens::Toast(const std::string& text) { CommonTip::Show(text); }

std::string ShellTableScreens::Text(std::string_view key, std::string_view arg0) {
    // An empty argument counts as none and takes the plain lookup.
    if (arg0.empty()) return LocalizedUtil::T(key);
    return LocalizedUtil::T(key, std::string(arg0));
}

void ShellTableScreens::BackToMainMenu() {
    ReturnToMenu();
}

void ShellTableScreens::Event(std::string_view name) {
    // Triggers the first event with this id; an unknown name is dropped silently.
    for (const StatEvent* e : StatEvent::All())
        if (e->id == name) {
            e->Trigger();
            return;
        }
}

int64_t ShellTableScreens::NowSeconds() { return TimeSources::Unix().NowSeconds(); }

bool ShellTableScreens::RoomDialogOpen() { return InputDialog::Ins != nullptr; }

void ShellTableScreens::UpdateRoomDialog(bool enable, const std::string& bottom) {
    if (!InputDialog::Ins) return;
    InputDialog::Ins->SetButtonEnable(enable);
    InputDialog::Ins->SetBottomContent(bottom);
}

void ShellTableScreens::OpenDiamondStore() {
    // A hook, once set, replaces the menu's own way to the store.
    if (openDiamondStore) openDiamondStore();
    else MenuEntries::Current().OpenDiamondStore();
}

void ShellTableScreens::ChatMsgAdded(const ChatMsgPtr& msg) {
    // A closed dialog misses nothing: it fills itself from the board's history when it opens.
    if (ChatDialog::Ins) ChatDialog::Ins->OnMsgAdd(msg);
}

}  // namespace ludo
