/*
 * Keeps the rows behind the host's rematch lobby. Fill rebuilds them from the desk's players,
 * RefreshStatas changes them by player id, and CanStart counts the ready ones.
 */
#include "ui/gameover/RematchLobby.h"

#include "foundation/text/PlayerText.h"

namespace ludo {

void RematchLobby::Fill(const std::vector<DeskPlayerInfoPtr>& players) {
    goItems.clear();
    for (const auto& p : players) {
        if (!p) continue;
        RematchItem item;
        item.ID = static_cast<int32_t>(p->ID);
        item.index = p->Index;
        // Seat 0 is the host, who is ready from the start; the others wait for their own push.
        item.statas = p->Index == 0 ? RematchItem::Ready : RematchItem::Waiting;
        item.name = PlayerText::Clean(p->Name);
        item.info = p;
        item.shown = true;
        goItems.push_back(std::move(item));
    }
}

void RematchLobby::RefreshStatas(int32_t id, int32_t statas) {
    for (auto& item : goItems)
        if (item.ID == id) item.statas = statas;
}

bool RematchLobby::CanStart() const {
    int ready = 0;
    for (const auto& item : goItems)
        if (item.shown && item.statas == RematchItem::Ready) ++ready;
    // The host already counts as one, so a lone host gives 1 and cannot start.
    return ready > 1;
}

int32_t RematchLobby::IdAt(const std::vector<DeskPlayerInfoPtr>& players, int position) {
    // The negative test comes first because a cast of -1 to size_t would become a huge index. A
    // null entry also counts as none.
    if (position < 0 || static_cast<size_t>(position) >= players.size() || !players[static_cast<size_t>(position)])
        return -1;
    return static_cast<int32_t>(players[static_cast<size_t>(position)]->ID);
}

}  // namespace ludo
