/*
 * Joins the lobby's logic to the real screens. A menu press passes ConnectDialog, then a settings
 * dialog whose callback hands the player's choice to lobby_; the lobby in turn works the screens
 * through ShellLobbyScreens. Install puts a single LobbyEntries in front of the entries current at
 * that moment, which therefore have to be set before it runs.
 */
#include "ui/lobby/LobbyEntries.h"

#include <memory>

#include "foundation/host/Client.h"
#include "foundation/prefs/PlayerPrefsAES.h"
#include "game/Ludo.h"
#include "game/LudoRes.h"
#include "engine/Node.h"
#include "engine/ui/Text.h"
#include "platform/analytics/StatEvent.h"
#include "platform/native/NativeModule.h"
#include "ui/dialogs/CommonDialog.h"
#include "ui/dialogs/ConnectDialog.h"
#include "ui/dialogs/InputDialog.h"
#include "ui/lobby/BetFriendDialog.h"
#include "ui/lobby/LobbyDialogs.h"
#include "ui/lobby/OnlineEnterDialog.h"
#include "ui/lobby/RuleDialog.h"
#include "ui/lobby/TableInfoDialog.h"
#include "ui/localization/LocalizedUtil.h"
#include "ui/menu/MenuReturn.h"
#include "ui/start/GameBoard.h"
#include "ui/start/ModMenu.h"

namespace ludo {

void ShellLobbyScreens::OpenBoard(const GameInfoPtr& info, const DeskInfoPtr& desk) { GameBoard::Show(info, desk); }

// Needs a non-null desk, since its id and players are read at once; onStart may be empty.
void ShellLobbyScreens::ShowRoomNumber(const DeskInfoPtr& desk, std::function<void()> onStart) {
    InputDialog::Show(LocalizedUtil::T("UI_FRIENDMODEDIALOG"), desk->id, LocalizedUtil::T("UI_FRIENDMODEDIALOG_1"),
                      LocalizedUtil::T("UI_FRIENDMODEDIALOG_2"), LocalizedUtil::T("UI_FRIENDMODEDIALOG_3"), [onStart] {
                          // Nothing until a friend has joined.
                          if (!Ludo::Info || Ludo::Info->Players.size() < 2) return;
                          // The dialog is closed before onStart runs, so that Back cannot take
                          // away a screen onStart has just opened.
                          if (ModMenu::Ins) ModMenu::Ins->Back(true);
                          if (onStart) onStart();
                      });
    if (InputDialog::Ins) {
        // The button starts enabled only for a desk that already has two players; the press checks
        // again against Ludo::Info, which may have changed since.
        InputDialog::Ins->SetButtonEnable(desk->players.size() > 1);
        // The share action holds its own copy of the number instead of the desk, and looks the
        // native module up on each press, doing nothing without one.
        const std::string number = desk->id;
        InputDialog::Ins->AddShare([number] {
            if (NativeModule* n = Client::Ins ? Client::Ins->Get<NativeModule>(ModuleSlot::Native) : nullptr) n->Share(number, "", "");
        });
    }
}

// Reuses the matching display for the wait: it is switched on, the join count is hidden and the
// match text replaced. Parts the board does not have are skipped.
void ShellLobbyScreens::ShowWaitForHost() {
    Ludo* l = Ludo::Ins();
    if (!l || !l->Res) return;
    if (l->Res->goMatching) l->Res->goMatching->SetActive(true);
    if (l->Res->txtJoinCounts) l->Res->txtJoinCounts->GetNode()->SetActive(false);
    if (Text* t = l->Res->txtMatch) {
        t->SetKey("");
        t->SetText(LocalizedUtil::T("WAIT_TABLE_OWNER_START"));
    }
}

void ShellLobbyScreens::CoinsShort() { ShowCoinsShort(); }

void ShellLobbyScreens::NoSuchRoom() {
    CommonDialog::Alert(LocalizedUtil::T("UI_BETFRIENDDIALOG_3"), LocalizedUtil::T("UI_BETFRIENDDIALOG_4"), LocalizedUtil::T("UI_BETFRIENDDIALOG_5"));
}

void ShellLobbyScreens::Event(std::string_view name) {
    // Triggers the first event with this id and stops; an unknown name is silently ignored.
    for (const StatEvent* e : StatEvent::All())
        if (e->id == name) {
            e->Trigger();
            return;
        }
}

void ShellLobbyScreens::StoreOnlineGameMode(int mode) {
    try {
        PlayerPrefsAES::SetInt("OnlineGameMode", mode);
    } catch (const std::exception& e) {
        // A failed write costs only the stored mode: it is logged and the caller carries on.
        Log::Error(std::string("OnlineGameMode: ") + e.what());
    }
}

void LobbyEntries::Install() {
    RegisterLobbyBehaviours();
    static std::unique_ptr<LobbyEntries> entries;
    // The chain is built once. On a second call Current() could be this very object, and next_
    // would then forward to itself.
    if (!entries) {
        entries = std::make_unique<LobbyEntries>(MenuEntries::Current());
        MenuEntries::Set(entries.get());
    }
    // These hooks capture nothing, so setting them again on a repeated call does no harm.
    GameBoard::OnHelp = [] { RuleDialog::Show(); };
    GameBoard::OnTableInfo = [] { TableInfoDialog::Show(); };
}

// The menu's buttons pass the same gate first; from there these run at once.
void LobbyEntries::OpenOnline() {
    // The callbacks keep a bare this, which holds because Install stores the object in a static
    // that lives until the program ends.
    ConnectDialog::Show([this] {
        OnlineEnterDialog::Show([this](int count, int color, int stake, bool canPay) { lobby_.OnRankedChosen(count, color, stake, canPay); });
    }, false);
}

void LobbyEntries::OpenFriend() {
    ConnectDialog::Show([this] {
        // Two ways out: the first callback reports creating or joining with a stake, the second
        // asks for a room number and passes the typed text to JoinRoom.
        BetFriendDialog::Show([this](bool create, int stake) { lobby_.OnFriendChosen(create, stake); }, [this] {
            InputDialog::ShowInput(LocalizedUtil::T("UI_BETFRIENDDIALOG"), "", LocalizedUtil::T("InputDialog_Backgound_Content_InputField_Placeholder"),
                                   "", LocalizedUtil::T("UI_BETFRIENDDIALOG_1"), LocalizedUtil::T("UI_BETFRIENDDIALOG_2"),
                                   [this](const std::string& number) { lobby_.JoinRoom(number); });
        });
    }, false);
}

}  // namespace ludo
