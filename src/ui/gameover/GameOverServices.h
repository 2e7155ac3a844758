#pragma once
// What the end-of-game screens ask of the rest of the program: the session, the player, analytics,
// advertising, sound and the screens they move between. The program's own (`AppGameOverServices`)
// reaches the client's modules and the stack; tests give their own.
#include <cstdint>
#include <functional>
#include <string>

#include "foundation/json/JToken.h"
#include "game/GameInfo.h"
#include "online/protocol/RPCMessage.h"

namespace ludo {

class Node;

class GameOverServices {
public:
    virtual ~GameOverServices() = default;

    // A request of the table (no retry); onDone may be empty.
    virtual void Req(const std::string& action, JObjectPtr param, bool block, OnRPCResp onDone) = 0;
    virtual int64_t Coin() = 0;
    // Adds experience to the local profile and stores it.
    virtual void AddExp(int exp) = 0;
    virtual void Event(const std::string& id) = 0;
    // Today counts as an active day.
    virtual void SetValid() = 0;
    virtual void ShowInter(const std::string& placement) = 0;
    virtual void PlaySfx(const std::string& clip) = 0;
    virtual bool IsGuiding() = 0;
    // The stored "OnlineGameMode" (0 when none).
    virtual int OnlineGameMode() = 0;
    // Not enough coins for what the player asked.
    virtual void ShowCoinOffer() = 0;

    // --- screens
    virtual void BackToMenu() = 0;
    virtual void BackToBoard() = 0;
    // Closes the game-over dialog and starts the same local game again.
    virtual void RestartLocalGame() = 0;
    // Makes `info` the current game and opens its board.
    virtual void OpenBoard(GameInfoPtr info, DeskInfoPtr desk) = 0;
    virtual void ShowRematchLobby() = 0;
    // The board's matching panel, shown until the host starts.
    virtual void ShowMatching() = 0;
    virtual void ShowTip(const std::string& text) = 0;

    // --- share
    virtual bool SupportShare() = 0;
    // Starts writing the screen to `path`; the file appears a frame or more later.
    virtual void CaptureScreen(const std::string& path) = 0;
    virtual std::string PersistentDataPath() = 0;
    virtual bool FileExists(const std::string& path) = 0;
    virtual void Share(const std::string& text, const std::string& imagePath) = 0;

    virtual void SetAvatar(Node* image, const DeskPlayerInfo& who) = 0;
};

// The program's services: the client's modules when it runs, the main stack, the current game.
GameOverServices& AppGameOverServices();

}  // namespace ludo
