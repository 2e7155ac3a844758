#include "ui/chat/ChatDialog.h"

#include <algorithm>

#include "engine/ui/ContentSizeFitter.h"
#include "engine/Engine.h"
#include "engine/Layout.h"
#include "engine/ui/Button.h"
#include "engine/ui/InputField.h"
#include "engine/ui/LayoutElement.h"
#include "engine/ui/ScrollList.h"
#include "engine/ui/Text.h"
#include "foundation/json/JToken.h"
#include "foundation/log/Log.h"
#include "foundation/text/PlayerText.h"
#include "ui/start/ModMenu.h"

namespace ludo {

UIGroupPtr ChatDialog::Show(ChatBoard& board) {
    if (!ModMenu::Ins) {
        Log::Error("ChatDialog: no screen stack to open on");
        return nullptr;
    }
    return ModMenu::Ins->Overlay(UINames, {&board});
}

void ChatDialog::Deliver(ChatBoard& board, const ChatArrival& arrival) {
    if (!arrival.msg) return;
    if (arrival.showRedPoint) board.ShowChatRedPoint(true);
    // Read at once while the dialog is open: the red point it raised goes with the dialog.
    if (arrival.addToDialog && Ins) Ins->OnMsgAdd(arrival.msg);
}

void ChatDialog::Configure(Props& props) {
    inputField = props.Get<InputField>("inputField");
    transContent = props.NodeAt("transContent");
    scrollbar = props.Get<ScrollList>("scrollbar");
    btnSend = props.Get<Button>("btnSend");
    btnClose = props.Get<Button>("btnClose");
    if (!inputField || !transContent || !btnSend || !btnClose)
        props.Fail("ChatDialog needs inputField, transContent, btnSend and btnClose");
}

void ChatDialog::Awake() {
    existing_ = this;
    btnSend->AddListener([this] { SendMsg(); });
    btnClose->AddListener([this] { OnCloseClick(); });
}

void ChatDialog::OnDestroy() {
    alive_.reset();
    SingleUiBehaviour<ChatDialog>::OnDestroy();
    if (existing_ == this) existing_ = nullptr;
}

void ChatDialog::OnUIShowArgs(ChatBoard* board) {
    board_ = board;
    if (!board_) return;
    std::vector<ChatMsgPtr> toAdd = view.Open(board_->History());
    // One bubble a frame, the first at once, so a long history does not stall a frame.
    auto pending = std::make_shared<std::vector<ChatMsgPtr>>(std::move(toAdd));
    auto next = std::make_shared<size_t>(0);
    GetEngine()->Tasks().Run(GetNode(), 0, [this, pending, next]() -> double {
        if (*next < pending->size()) OnMsgAdd((*pending)[(*next)++]);
        if (*next < pending->size()) return 0;
        if (scrollbar) scrollbar->SetVerticalPosition(1);
        return Scheduler::Stop;
    });
    board_->ShowChatRedPoint(false);
}

void ChatDialog::OnMsgAdd(const ChatMsgPtr& msg) {
    if (!msg) return;
    view.Add(msg);
    auto made = Instantiate(*GetEngine(), msg->IsMe() ? MyItemName : OtherItemName, transContent);
    if (!made) {
        Log::Error("ChatDialog: no bubble template");
        return;
    }
    Node* bubble = *made;
    if (Node* text = bubble->Find("Frame/Msg"))
        if (auto* t = text->GetComponent<Text>()) t->SetText(msg->Msg);
    if (!msg->IsMe()) {
        Node* name = bubble->Find("Name");
        Node* avatar = bubble->Find("Avatar");
        if (name)
            if (auto* t = name->GetComponent<Text>()) t->SetText(msg->Info ? PlayerText::Clean(msg->Info->Name) : std::string());
        if (avatar && msg->Info && board_) board_->SetAvatar(avatar, *msg->Info);
    }
    bubble->SetActive(true);
    FitBubble(bubble);
}

void ChatDialog::FitBubble(Node* bubble) {
    // The frame follows its text on one line until that is wider than the limit; from then on its
    // width stays at the limit and the text wraps inside it. Measured once the text is laid out.
    GetEngine()->Tasks().NextFrame(bubble, [bubble] {
        Node* frame = bubble->Find("Frame");
        Node* text = bubble->Find("Frame/Msg");
        if (!frame || !text) return;
        Vector2 pad = frame->Size() - text->Size();
        // A little room past the measured line, so that the glyphs' rounding at the screen's size
        // cannot wrap a line that fits.
        float slack = 0;
        if (auto* t = text->GetComponent<Text>()) slack = t->FontSize() * 0.25f;
        float oneLine = PreferredSizeOf(text, true).x + pad.x + slack;
        float width = ChatView::FixedWidth(oneLine).value_or(oneLine);
        if (auto* element = frame->GetComponent<LayoutElement>()) element->preferredWidth = width;
        frame->SetSize({width, frame->Size().y});
        float height = PreferredSizeOf(text, false).y + pad.y;
        float grow = std::max(0.f, height - frame->Size().y);
        frame->SetSize({width, std::max(height, frame->Size().y)});
        if (grow > 0) {
            bubble->SetSize({bubble->Size().x, bubble->Size().y + grow});
            if (auto* element = bubble->GetComponent<LayoutElement>()) element->preferredHeight = bubble->Size().y;
        }
    });
}

void ChatDialog::ResetData() {
    view.Reset();
    if (!transContent) return;
    for (size_t i = 0; i < transContent->ChildCount(); ++i) transContent->Child(i)->Destroy();
}

size_t ChatDialog::BubbleCount() const {
    size_t n = 0;
    for (size_t i = 0; i < transContent->ChildCount(); ++i)
        if (!transContent->Child(i)->IsDestroyed()) ++n;
    return n;
}

void ChatDialog::SendMsg() {
    if (!board_) return;
    std::string text = inputField->GetText();
    if (text.empty() || !board_->CheckSendChat()) return;
    board_->Allowance().Spend(board_->NowSeconds());
    JObjectPtr p = JObject::New();
    p->Add("type", static_cast<int32_t>(ChatKind::Text));
    p->Add("msg", text);
    GameMode mode = board_->Mode();
    ChatBoard* board = board_;
    std::weak_ptr<bool> alive = alive_;
    board_->Req("Desk.SendChat", p, [this, alive, board, mode](bool ok) {
        if (!ok) return;  // the text stays for another try
        board->Event(mode == GameMode::OnlinePvp ? "联机_发送聊天" : "好友_发送聊天");
        // The answer may come after the stack has let the dialog go.
        if (!alive.expired()) inputField->SetText("");
    });
}

void ChatDialog::OnCloseClick() {
    if (ModMenu::Ins) ModMenu::Ins->Back(false);
}

void ChatDialog::OnUIClose() {
    if (board_) board_->ShowChatRedPoint(false);
    SingleUiBehaviour<ChatDialog>::OnUIClose();
}

void RegisterChatBehaviours() {
    if (IsBehaviourRegistered("ChatDialog")) return;
    RegisterBehaviour("ChatDialog", [] { return std::make_unique<ChatDialog>(); });
}

}  // namespace ludo
