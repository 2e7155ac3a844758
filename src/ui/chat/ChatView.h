#pragma once
// What the chat dialog's conversation view holds, apart from its drawing: which messages it was
// handed and which of the table's texts still have to be added. Each message moves from unread to
// read once, when it is first added.
//
//     for (auto& m : view.Open(history)) AddBubble(view.Add(m));   // first opening: all texts
//     ...closed, two texts arrive...
//     for (auto& m : view.Open(history)) AddBubble(view.Add(m));   // only those two
#include <optional>
#include <vector>

#include "ui/chat/ChatMsg.h"

namespace ludo {

class ChatView {
public:
    // The bubbles the view fixes at this width so long texts wrap; narrower ones fit their text.
    static constexpr float MaxBubbleWidth = 500;

    // The texts to add on this opening: all of them the first time, then the unread ones.
    std::vector<ChatMsgPtr> Open(const ChatHistory& history);
    // Marks the message read; returns it for the caller's bubble.
    const ChatMsgPtr& Add(const ChatMsgPtr& msg);
    // Forgets everything: the next opening hands over every text again.
    void Reset();
    bool Opened() const { return msgs.has_value(); }

    // Bubble width after the text is laid out: nothing to keep fitting, or the fixed width.
    static std::optional<float> FixedWidth(float fittedWidth);

    // The messages handed over by the last opening; none until the first and after a reset.
    std::optional<std::vector<ChatMsgPtr>> msgs;
};

}  // namespace ludo
