#pragma once
// One message of an online table's chat history, and the history itself as the game board keeps it:
//
//     ChatHistory history;                                      // one per table, cleared on show
//     ChatArrival a = history.OnChatMsg(push.Param, *Ludo::Info, settingChat);
//     if (a.showRedPoint) res->ShowChatRedPoint(true);
//     if (a.addToDialog && ChatDialog::Ins) ChatDialog::Ins->OnMsgAdd(a.msg);
//     if (a.showFastChat) panel->ShowFastChat(a.msg->Type, a.fastIndex);
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "foundation/json/JToken.h"
#include "game/records/DeskInfo.h"

namespace ludo {

class GameInfo;

// Chat kinds, the "type" of "Desk.SendChat" and `Desk.OnChatMsg`.
enum class ChatKind : int32_t { Text = 0, FastWord = 1, Emoji = 2 };

class ChatMsg {
public:
    int32_t Type = 0;
    // Cleaned of controls on arrival: it is shown as it stands.
    std::string Msg;
    int32_t Index = 0;
    DeskPlayerInfoPtr Info;  // the sender's desk record; none when the seat had none
    bool IsRead = false;
    bool Mine = false;  // the sender's desk record has the local seat

    bool IsMe() const { return Mine; }
};
using ChatMsgPtr = std::shared_ptr<ChatMsg>;

// What the board does with one arriving message.
struct ChatArrival {
    ChatMsgPtr msg;          // null when the push was unreadable (nothing stored)
    bool showRedPoint = false;
    bool addToDialog = false;  // a text: hand it to the chat dialog when that is open
    bool showFastChat = false;
    int fastIndex = -1;  // the word or emoji number of kinds 1 and 2; -1 when "msg" is not a number
};

class ChatHistory {
public:
    // Builds the message from the push ("type", "index", "msg"), stores it and says where it shows.
    // A push missing a member is logged and stored nowhere. With chat off in the settings others'
    // texts still reach the dialog but raise no red point, and others' fast words and emojis are not
    // shown; the player's own always are.
    ChatArrival OnChatMsg(const JObjectPtr& param, const GameInfo& game, bool settingChat);

    // The messages of one kind, oldest first (a new list).
    std::vector<ChatMsgPtr> GetMsgsByType(int32_t type) const;
    const std::vector<ChatMsgPtr>& All() const { return DeskChatMsgs; }
    void Clear() { DeskChatMsgs.clear(); }

    std::vector<ChatMsgPtr> DeskChatMsgs;
};

// The send allowance shared by texts, fast words and emojis: three messages, one more earned every
// 10 s counted from the last one sent (partial progress is lost with every message).
//
//     if (auto wait = allowance.Check(now)) { Toast(T("UI_GAMEBOARD_4", *wait)); return; }
//     allowance.Spend(now);
//     Send(...);
class ChatAllowance {
public:
    static constexpr int32_t MaxSendChatTimes = 3;
    static constexpr int64_t RestoreSendTime = 10;

    int64_t LastSendChatTime = 0;  // Unix seconds of the last message sent
    int32_t NowSendChatTimes = MaxSendChatTimes;

    // Nothing when a message may be sent now; otherwise the seconds to wait. Brings the count up to
    // date with the time earned.
    std::optional<int64_t> Check(int64_t nowSeconds);
    // Takes one message off the allowance.
    void Spend(int64_t nowSeconds);
    void Reset() { *this = ChatAllowance{}; }
};

}  // namespace ludo
