#pragma once
// The local player as the network session fills it from every login answer. The player module
// implements it; the session finds it in the host's player slot.
#include <cstdint>

#include "game/records/PlayerInfo.h"

namespace ludo {

class SessionPlayer {
public:
    virtual ~SessionPlayer() = default;
    virtual PlayerInfo& Me() = 0;
    virtual void SetCoin(int32_t value) = 0;
    virtual void SetDiamond(int32_t value) = 0;
    // Stores Me and tells the screens (EventMineInfoChanged).
    virtual void SaveMyInfo() = 0;
};

}  // namespace ludo
