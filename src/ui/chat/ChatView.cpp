/*
 * Picks the texts that still need a bubble; Open only selects them, and the caller must pass each
 * through Add or it comes back next time.
 */
#include "ui/chat/ChatView.h"

namespace ludo {

std::vector<ChatMsgPtr> ChatView::Open(const ChatHistory& history) {
    std::vector<ChatMsgPtr> texts = history.GetMsgsByType(static_cast<int32_t>(ChatKind::Text));
    std::vector<ChatMsgPtr> out;
    // An opening with no texts counts too: msgs then holds an empty list, not nothing.
    if (!msgs) {
        out = std::move(texts);
    } else {
        for (auto& m : texts)
            if (!m->IsRead) out.push_back(m);
    }
    msgs = out;
    return out;
}

const ChatMsgPtr& ChatView::Add(const ChatMsgPtr& msg) {
    msg->IsRead = true;
    return msg;
}

void ChatView::Reset() { msgs.reset(); }

std::optional<float> ChatView::FixedWidth(float fittedWidth) {
    if (fittedWidth > MaxBubbleWidth) return MaxBubbleWidth;
    return std::nullopt;
}

}  // namespace ludo
