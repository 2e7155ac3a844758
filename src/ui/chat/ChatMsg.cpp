/*
 * Turns a table's chat pushes into stored messages and rations how often the player may send.
 * OnChatMsg reads a push in full before storing it, then tells the caller through flags where it
 * shows. The allowance runs apart from the history: Check credits time since the last send, and
 * Spend, called after a passing Check, takes one off and restarts the clock.
 */
#include "ui/chat/ChatMsg.h"

#include <algorithm>
#include <charconv>

#include "foundation/log/Log.h"
#include "foundation/text/PlayerText.h"
#include "game/GameInfo.h"

namespace ludo {
namespace {

// The whole string must be a non-negative int: "12" gives 12, while "", "12a", "-3" and a number
// too large for int give -1.
int ParseIndex(const std::string& s) {
    int v = -1;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || end != s.data() + s.size() || v < 0) return -1;
    return v;
}

}  // namespace

ChatArrival ChatHistory::OnChatMsg(const JObjectPtr& param, const GameInfo& game, bool settingChat) {
    ChatArrival out;
    auto msg = std::make_shared<ChatMsg>();
    try {
        msg->Type = param->Get("type")->AsInt();
        msg->Index = param->Get("index")->AsInt();
        msg->Msg = PlayerText::Clean(param->Get("msg")->AsString());
    } catch (const std::exception& e) {
        Log::Error(std::string("Desk.OnChatMsg ignored: ") + e.what());
        return out;
    }
    msg->Info = game.GetDeskPlayer(msg->Index);
    // A seat without a desk record is never the player's own, so its message counts as another's.
    msg->Mine = msg->Info && msg->Info->Index == game.MyIndex;
    DeskChatMsgs.push_back(msg);
    out.msg = msg;
    switch (static_cast<ChatKind>(msg->Type)) {
        case ChatKind::Text:
            out.showRedPoint = !msg->IsMe() && settingChat;
            out.addToDialog = true;
            break;
        case ChatKind::FastWord:
        case ChatKind::Emoji:
            out.fastIndex = ParseIndex(msg->Msg);
            out.showFastChat = out.fastIndex >= 0 && (settingChat || msg->IsMe());
            break;
        default:
            break;
    }
    return out;
}

std::vector<ChatMsgPtr> ChatHistory::GetMsgsByType(int32_t type) const {
    std::vector<ChatMsgPtr> out;
    for (const auto& m : DeskChatMsgs)
        if (m->Type == type) out.push_back(m);
    return out;
}

std::optional<int64_t> ChatAllowance::Check(int64_t nowSeconds) {
    if (NowSendChatTimes > MaxSendChatTimes - 1) return std::nullopt;
    // A clock set back gives nothing rather than taking messages away.
    int64_t elapsed = std::max<int64_t>(0, nowSeconds - LastSendChatTime);
    int64_t earned = NowSendChatTimes + elapsed / RestoreSendTime;
    NowSendChatTimes = static_cast<int32_t>(std::min<int64_t>(earned, MaxSendChatTimes));
    // With none left, last sent at 100 and now 107, 7 / 10 earns 0 and the wait is 100 + 10 - 107
    // = 3 seconds.
    if (earned > 0) return std::nullopt;
    return LastSendChatTime + RestoreSendTime - nowSeconds;
}

void ChatAllowance::Spend(int64_t nowSeconds) {
    NowSendChatTimes -= 1;
    LastSendChatTime = nowSeconds;
}

}  // namespace ludo
