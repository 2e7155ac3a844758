#pragma once
// The table's conversation: one bubble per text, own ones on one side, others' with name and avatar.
// The board owns the history and the allowance and hands itself over when it opens the dialog:
//
//     ChatDialog::Show(*this);                                   // the chat button (a ChatBoard)
//     ChatDialog::Deliver(*this, history.OnChatMsg(push, *info, settingChat));   // Desk.OnChatMsg
//     if (auto* d = ChatDialog::Existing()) d->ResetData();      // a new game is set up
//
// Closing hides the dialog and keeps its bubbles for the next opening of the same game.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/Tasks.h"
#include "game/rules/GameEnums.h"
#include "ui/chat/ChatView.h"
#include "ui/stack/SingleUiBehaviour.h"
#include "ui/stack/UIGroup.h"

namespace ludo {

class Button;
class InputField;
class Node;
class Props;
class ScrollList;

// What the chat dialog asks of the open game board.
class ChatBoard {
public:
    virtual ~ChatBoard() = default;
    virtual const ChatHistory& History() const = 0;
    virtual ChatAllowance& Allowance() = 0;
    // False (after the board's waiting toast) when the allowance refuses now.
    virtual bool CheckSendChat() = 0;
    virtual void ShowChatRedPoint(bool show) = 0;
    virtual GameMode Mode() const = 0;
    // Sends a request of the table; onDone(success).
    virtual void Req(const std::string& action, JObjectPtr param, std::function<void(bool)> onDone) = 0;
    // An analytics event of the table's mode.
    virtual void Event(const std::string& id) = 0;
    virtual int64_t NowSeconds() const = 0;
    // The sender's avatar into an image node.
    virtual void SetAvatar(Node* image, const DeskPlayerInfo& who) = 0;
};

class ChatDialog : public SingleUiBehaviour<ChatDialog>, public UIShowArgs<ChatDialog, ChatBoard*> {
public:
    static inline const std::vector<std::string> UINames = {"UI/AlphaBGBlock", "UI/ChatDialog"};
    static constexpr const char* MyItemName = "UI/MyChatItem";
    static constexpr const char* OtherItemName = "UI/OtherChatItem";

    InputField* inputField = nullptr;
    Node* transContent = nullptr;
    ScrollList* scrollbar = nullptr;
    Button* btnSend = nullptr;
    Button* btnClose = nullptr;
    ChatView view;

    static UIGroupPtr Show(ChatBoard& board);
    // The text side of an arrival: the red point, and the open dialog's new bubble. The board shows
    // fast words and emojis on the sender's panel itself.
    static void Deliver(ChatBoard& board, const ChatArrival& arrival);
    // The dialog of this game, shown or kept hidden; null before the first opening.
    static ChatDialog* Existing() { return existing_; }

    void OnUIShowArgs(ChatBoard* board);
    void OnMsgAdd(const ChatMsgPtr& msg);
    void ResetData();
    void SendMsg();
    void OnCloseClick();
    void Configure(Props& props) override;
    void OnUIClose() override;

    // Bubbles in the view, oldest first (for tests and scripts).
    size_t BubbleCount() const;

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    void FitBubble(Node* bubble);
    ChatBoard* board_ = nullptr;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    static inline ChatDialog* existing_ = nullptr;
};

void RegisterChatBehaviours();

}  // namespace ludo
