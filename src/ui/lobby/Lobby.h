#pragma once
// The flows from the main menu's online and friend buttons to the board: the ranked join, creating a
// friend room and joining one by its number. The stake screens call in with the player's choice:
//
//     OnlineEnterDialog::Show([&](int count, int color, int stake, bool canPay) {
//         lobby.OnRankedChosen(count, color, stake, canPay);   // "Desk.Join", the board, ready
//     });
//     lobby.CreateRoom(250);                                   // "Desk.Create", the board, the number
//     lobby.JoinRoom("123456");                                // "Desk.JoinPrivate" as typed
//
// Each table joined gets a fresh client seed for its dice, sent with the join and with the ready.
#include <string>
#include <string_view>

#include "game/GameInfo.h"
#include "game/GameServices.h"

namespace ludo {

// Where the flows take the player; the shell's (ShellLobbyScreens) opens the real screens.
class LobbyScreens {
public:
    virtual ~LobbyScreens() = default;
    virtual void OpenBoard(const GameInfoPtr& info, const DeskInfoPtr& desk) {}
    // The host's room-number dialog; onStart when its button is pressed with two players or more.
    virtual void ShowRoomNumber(const DeskInfoPtr& desk, std::function<void()> onStart) {}
    // A joining friend waits for the host: the matching panel with "WAIT_TABLE_OWNER_START".
    virtual void ShowWaitForHost() {}
    // Coins are short for the stake (the coin offer until it exists: a plain message).
    virtual void CoinsShort() {}
    // "joinDeskNull": no such room.
    virtual void NoSuchRoom() {}
    virtual void Event(std::string_view name) {}
    // The last chosen ranked mode ("OnlineGameMode").
    virtual void StoreOnlineGameMode(int mode) {}
};

class Lobby {
public:
    explicit Lobby(LobbyScreens& screens) : screens_(screens) {}

    // The ranked continuation of the stake screen.
    void OnRankedChosen(int count, int colorIndex, int stake, bool canPay);
    // The friend-room continuation: create false stops (the coin offer is open).
    void OnFriendChosen(bool create, int stake);
    void CreateRoom(int stake);
    void JoinRoom(const std::string& number);

    // The current game record built from a join answer; null when the answer is no desk.
    static GameInfoPtr EnterTable(const GameResp& resp, GameMode mode, int myColor, int stake, const std::string& clientSeed,
                                  DeskInfoPtr* desk);

private:
    void SendReady(const std::string& clientSeed);
    LobbyScreens& screens_;
};

}  // namespace ludo
