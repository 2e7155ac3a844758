#pragma once
// The rows of the host's rematch lobby: who is at the table and who has accepted.
//
//     lobby.Fill(Ludo::Info->DeskPlayers);          // the host ready, every other seat waiting
//     lobby.RefreshStatas(id, RematchItem::Ready);  // Desk.OnAccept
//     btnStart.enabled = lobby.CanStart();          // the host and at least one other
#include <cstdint>
#include <string>
#include <vector>

#include "game/records/DeskInfo.h"

namespace ludo {

struct RematchItem {
    enum Status : int32_t { Ready = 0, Waiting = 1, Gone = 2 };
    int32_t ID = 0;
    int index = 0;
    int32_t statas = Waiting;
    std::string name;
    DeskPlayerInfoPtr info;
    bool shown = false;
};

class RematchLobby {
public:
    void Fill(const std::vector<DeskPlayerInfoPtr>& players);
    // Every row of that player id takes the status.
    void RefreshStatas(int32_t id, int32_t statas);
    // Two ready rows at least: the host and one who accepted.
    bool CanStart() const;
    // The player id at that position of the record's desk players; -1 when there is none.
    static int32_t IdAt(const std::vector<DeskPlayerInfoPtr>& players, int position);

    std::vector<RematchItem> goItems;
};

}  // namespace ludo
