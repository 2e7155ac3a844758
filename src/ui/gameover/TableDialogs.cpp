/*
 * Connects the end-of-game and chat dialogs to the online board. InstallTableDialogs replaces the
 * game services, fills in the hooks through which table pushes reach the dialogs, and wraps the
 * board's table factory so that each new table's board gets its chat button bound. That button
 * leads to OpenTableChat, which shows the chat through an adapter that finds the current table
 * afresh on each call.
 */
#include "ui/gameover/TableDialogs.h"

#include "engine/UI.h"
#include "foundation/log/Log.h"
#include "game/Ludo.h"
#include "game/LudoRes.h"
#include "ui/board/OnlineBoard.h"
#include "ui/board/OnlineGameServices.h"
#include "ui/board/ShellTableScreens.h"
#include "ui/chat/ChatDialog.h"
#include "ui/gameover/OnlineGameOverDialog.h"
#include "ui/gameover/RematchDialog.h"

namespace ludo {
namespace {

// The game's services with the end-of-game screens in place of the shell's automatic restart.
class EndGameServices : public OnlineGameServices {
public:
    void ShowGameOver(int winIndex) override {
        // Without a board the check is empty, and the dialog still opens with the verdict made
        // from that.
        std::optional<FairDice::Check> check = GameBoard::Ins ? GameBoard::Ins->DiceVerdict() : std::nullopt;
        OnlineGameOverDialog::Show(winIndex, DiceVerdict::Of(check));
    }
    void ResetChat() override {
        // Existing is used so that a reset does not open a chat dialog that was never shown.
        if (ChatDialog* d = ChatDialog::Existing()) d->ResetData();
    }
};

// The open online board's table as the chat dialog sees it, looked up on every call: the dialog
// outlives boards (hidden between openings), the table does not.
class TableChat : public ChatBoard {
public:
    const ChatHistory& History() const override {
        // A reference is returned, so the fallback has to outlive the call; a local object would
        // leave the caller with a dangling one.
        static const ChatHistory none;
        OnlineTable* t = Table();
        return t ? t->Chat() : none;
    }
    ChatAllowance& Allowance() override {
        static ChatAllowance none;
        OnlineTable* t = Table();
        return t ? t->Allowance() : none;
    }
    bool CheckSendChat() override {
        OnlineTable* t = Table();
        return t && t->CheckSendChat();
    }
    void ShowChatRedPoint(bool show) override {
        Ludo* l = Ludo::Ins();
        if (l && l->Res) l->Res->ShowChatRedPoint(show);
    }
    GameMode Mode() const override { return Ludo::Info ? Ludo::Info->Mode : GameMode::OnlineFriend; }
    void Req(const std::string& action, JObjectPtr param, std::function<void(bool)> onDone) override {
        GameServices::Current().Req(action, std::move(param), true, [onDone = std::move(onDone)](const GameResp& r) {
            // The reply is reduced to its success flag. The caller may pass an empty function, and
            // calling that would throw.
            if (onDone) onDone(r.Success);
        }, false);
    }
    void Event(const std::string& id) override { ShellTableScreens::Ins().Event(id); }
    int64_t NowSeconds() const override { return ShellTableScreens::Ins().NowSeconds(); }
    void SetAvatar(Node* image, const DeskPlayerInfo& who) override { GameServices::Current().SetAvatar(image, who.Avatar); }

private:
    static OnlineTable* Table() {
        OnlineBoard* b = OnlineBoard::Current();
        return b ? &b->Table() : nullptr;
    }
};

// One adapter, built on first use and kept until the program ends, so a dialog may hold on to the
// reference between openings.
TableChat& Chat() {
    static TableChat chat;
    return chat;
}

// Marks a board node whose chat button is bound (boards come back from the pool).
class ChatButtonBound : public Component {};

void BindChatButton(Node* root) {
    if (!root || root->GetComponent<ChatButtonBound>()) return;
    // Marked before the search, so a pooled board is handled once even if it has no chat button.
    // Without the mark each reuse would add another listener, and one click would open the chat
    // several times.
    root->AddComponent<ChatButtonBound>();
    Node* n = root->Find("Chat");
    Button* b = n ? n->GetComponent<Button>() : nullptr;
    if (b) b->AddListener([] { OpenTableChat(); });
}

}  // namespace

void OpenTableChat() {
    if (!OnlineBoard::Current()) return;
    ChatDialog::Show(Chat());
}

void InstallTableDialogs() {
    // Static because its address is handed to the shell, which uses it long after this function
    // has returned.
    static EndGameServices services;
    ShellGameServices::Use(&services);

    ShellTableScreens& s = ShellTableScreens::Ins();
    // The hooks read Ins on every call, since these dialogs come and go; a pointer stored here
    // would go stale.
    s.gameOverOpen = [] { return OnlineGameOverDialog::Ins != nullptr; };
    s.onRematch = [](const DeskPlayerInfoPtr& host) {
        if (OnlineGameOverDialog::Ins && host) OnlineGameOverDialog::Ins->OnRematch(*host);
    };
    s.rematchOpen = [] { return RematchDialog::Ins != nullptr; };
    s.refreshRematch = [] {
        if (RematchDialog::Ins) RematchDialog::Ins->RefreshData();
    };
    s.setRematchStatus = [](int64_t id, int status) {
        // The id is narrowed just as RematchLobby::Fill narrows it, so the two compare equal.
        if (RematchDialog::Ins) RematchDialog::Ins->RefreshStatas(static_cast<int32_t>(id), status);
    };

    // The factory in place now is copied and called from the new one, so the online board must be
    // installed first. Otherwise inner is empty and the wrapper returns no table.
    auto inner = GameBoard::MakeTable;
    if (!inner) Log::Error("InstallTableDialogs: the online board is not installed");
    GameBoard::MakeTable = [inner](GameBoard& board) -> std::unique_ptr<GameBoardTable> {
        std::unique_ptr<GameBoardTable> table = inner ? inner(board) : nullptr;
        // Binding waits for a table, so a board for which the inner factory returns null keeps its
        // chat button unbound.
        if (table) BindChatButton(board.GetNode());
        return table;
    };
}

}  // namespace ludo
