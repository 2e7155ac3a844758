/*
 * Draws the host's rematch lobby and starts or abandons the new game. OnUIShow fills the lobby
 * from the current desk, and each status push goes through RefreshStatas; both end in Draw, which
 * rebuilds every row and the start button from the lobby. Starting sends the host's ready request
 * and returns to the board when it succeeds; closing or a failed start leaves the desk and goes to
 * the menu.
 */
#include "ui/gameover/RematchDialog.h"

#include "engine/Layout.h"
#include "engine/UI.h"
#include "foundation/log/Log.h"
#include "game/Ludo.h"
#include "ui/localization/LocalizedUtil.h"
#include "ui/start/ModMenu.h"

namespace ludo {
namespace {

void ShowChild(Node* row, const char* name, bool shown) {
    if (Node* n = row->Find(name)) n->SetActive(shown);
}

}  // namespace

UIGroupPtr RematchDialog::Show() {
    if (!ModMenu::Ins) {
        Log::Error("RematchDialog: no screen stack to open on");
        return nullptr;
    }
    return ModMenu::Ins->Overlay(UINames, {});
}

void RematchDialog::Configure(Props& props) {
    goItems = props.Nodes("goItems");
    btnStart = props.Get<Button>("btnStart");
    btnClose = props.Get<Button>("btnClose");
    if (goItems.empty() || !btnStart || !btnClose) props.Fail("RematchDialog needs goItems, btnStart and btnClose");
}

void RematchDialog::Awake() {
    for (Node* row : goItems) row->SetActive(false);
    btnStart->AddListener([this] { OnStartClick(); });
    btnClose->AddListener([this] { OnCloseClick(); });
}

void RematchDialog::OnUIShow(const UIArgs& args) {
    SingleUiBehaviour<RematchDialog>::OnUIShow(args);
    // With no current game the list is empty, so Draw hides all rows and disables the start
    // button.
    lobby.Fill(Ludo::Info ? Ludo::Info->DeskPlayers : std::vector<DeskPlayerInfoPtr>{});
    Draw();
}

void RematchDialog::RefreshStatas(int32_t id, int32_t statas) {
    lobby.RefreshStatas(id, statas);
    Draw();
}

void RematchDialog::Draw() {
    GameOverServices& s = Services();
    for (size_t i = 0; i < goItems.size(); ++i) {
        Node* row = goItems[i];
        bool shown = i < lobby.goItems.size();
        row->SetActive(shown);
        if (!shown) continue;
        const RematchItem& item = lobby.goItems[i];
        if (Node* name = row->Find("Name"))
            if (auto* t = name->GetComponent<Text>()) t->SetText(item.name);
        if (Node* avatar = row->Find("Avatar"); avatar && item.info) s.SetAvatar(avatar, *item.info);
        // The three tests exclude each other, so a row shows at most one mark; a status outside
        // the enum shows none.
        ShowChild(row, "Okay", item.statas == RematchItem::Ready);
        ShowChild(row, "Wait", item.statas == RematchItem::Waiting);
        ShowChild(row, "Exit", item.statas == RematchItem::Gone);
    }
    bool can = lobby.CanStart();
    btnStart->interactable = can;
    if (auto* img = btnStart->GetNode()->GetComponent<Image>()) img->grey = !can;
}

void RematchDialog::OnStartClick() {
    GameOverServices& s = Services();
    // This counts the players in the desk's record, while the button's state depends on how many
    // lobby rows are ready. A click can thus pass one test and be stopped by the other.
    if (!Ludo::Info || Ludo::Info->DeskPlayers.size() < 2) {
        s.ShowTip(LocalizedUtil::T("UI_REMATCHDIALOG"));
        return;
    }
    JObjectPtr p = JObject::New();
    p->Add("ready", true);
    // The reply can arrive after the dialog has closed, so the callback captures the services and
    // not this. Those services must outlive the request.
    s.Req("Desk.ChangeReady", p, true, [&s](const RPCResp& resp) {
        if (resp.Success()) {
            s.BackToBoard();
            return;
        }
        // The start was refused, so the host gives up the seat before going to the menu.
        s.Req("Desk.Leave", JObject::New(), true, nullptr);
        s.BackToMenu();
    });
}

void RematchDialog::OnCloseClick() {
    GameOverServices& s = Services();
    // No callback is given: the menu opens at once, whatever the reply.
    s.Req("Desk.Leave", JObject::New(), false, nullptr);
    s.BackToMenu();
}

}  // namespace ludo
