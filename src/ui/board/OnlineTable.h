#pragma once
// The table side of an online game board: the "Desk" pushes, the chat history and allowance, the
// cheat dice, the robot marks, the reconnecting notice and the check of the table's dice.
//
//     OnlineTable table(info, desk, screens);          // the board's records, once the board is wired
//     table.Attach(router);                            // "Desk" to the table, "Game" to the controller
//     ...every frame: table.OnFrame(net.IsLogin() && ws.IsConnected());
//     if (auto verdict = table.DiceVerdict()) ...      // after Game.OnFinish: verified, or the failed roll
//
// The controller (Ludo::Ins()) is the board's; a push that arrives while none is open, or names a
// seat nobody holds, changes nothing.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <span>

#include "game/GameInfo.h"
#include "online/fair/FairDiceVerifier.h"
#include "online/protocol/RPCRouter.h"
#include "ui/chat/ChatMsg.h"

namespace ludo {

class Ludo;

// What the table shows and where it takes the player beyond the game controller. The screens layer
// fills it (ShellTableScreens); the do-nothing defaults let the table run in tests.
class TableScreens {
public:
    virtual ~TableScreens() = default;
    // A message with one button; onConfirm (may be empty) when it is pressed.
    virtual void Alert(const std::string& text, std::function<void()> onConfirm) {}
    virtual void Toast(const std::string& text) {}
    virtual std::string Text(std::string_view key, std::string_view arg0 = {}) { return std::string(key); }
    virtual void BackToMainMenu() {}
    // The usage event of that name ("联机_托管").
    virtual void Event(std::string_view name) {}
    virtual int64_t NowSeconds() { return 0; }
    // The host's room-number dialog, while it is open: its button state and its bottom line.
    virtual bool RoomDialogOpen() { return false; }
    virtual void UpdateRoomDialog(bool enable, const std::string& bottom) {}
    // The game-over and rematch dialogs, while open (they are built on their own).
    virtual bool GameOverOpen() { return false; }
    virtual void OnRematch(const DeskPlayerInfoPtr& host) {}
    virtual bool RematchOpen() { return false; }
    virtual void RefreshRematch() {}
    // Status by position in the table's players: 0 ready, 2 gone.
    virtual void SetRematchStatus(int64_t playerId, int status) {}
    // A text arrived while the chat dialog is open.
    virtual void ChatMsgAdded(const ChatMsgPtr& msg) {}
    // The diamond store ("UI_GAMEBOARD_3" has been shown).
    virtual void OpenDiamondStore() {}
};

class OnlineTable {
public:
    static constexpr std::string_view Reconnecting = "Reconnecting...";
    static constexpr int AllCheatTimes = 5;

    OnlineTable(GameInfoPtr game, DeskInfoPtr desk, TableScreens& screens);
    ~OnlineTable();
    OnlineTable(const OnlineTable&) = delete;
    OnlineTable& operator=(const OnlineTable&) = delete;

    // Registers the table under "Desk" and the controller under "Game" (through the table, which
    // sees every roll and the reveal on the way). The entries stay after the table has gone; they
    // then reach nothing.
    void Attach(RPCRouter& router);
    // The first fill of the board: matching panel, joined count, pot, panels, counters.
    void OnShow();
    // Once a frame: with the session down, the reconnecting notice.
    void OnFrame(bool loggedInAndConnected);
    // Every login answer: the notice goes.
    void OnConnect();

    // --- pushes of "Desk"
    void OnPlayerJoin(const RPCReqPtr& req);
    void OnStart(const RPCReqPtr& req);
    void OnPlayerLeave(const RPCReqPtr& req);
    void OnPlayerDisconnect(const RPCReqPtr& req);
    void OnRematch(const RPCReqPtr& req);
    void OnAccept(const RPCReqPtr& req);
    void OnDeskDelete(const RPCReqPtr& req);
    void OnRobotStart(const RPCReqPtr& req);
    void OnPlayerStopRobot(const RPCReqPtr& req);
    void OnChatMsg(const RPCReqPtr& req);
    static std::span<const RPCInvokeAttribute<OnlineTable>> RPCInvokes();

    // --- buttons
    void OnCheatClick();
    void OnCheatValueClick(int index);
    void OnSendFastWord(int index);
    void OnSendEmoji(int index);
    void OnStopRobotClick();
    // Asks nothing: the caller has confirmed. "Desk.Leave", then back to the menu.
    void Leave();

    void RefreshJoined();
    void RefreshCheat();
    void RefreshDiamond();
    // The shared allowance: true when a message may go now; otherwise the waiting toast.
    bool CheckSendChat();
    ChatHistory& Chat() { return chat_; }
    ChatAllowance& Allowance() { return allowance_; }

    // The check of the table's dice once the seed is revealed; nothing before (or when the server
    // committed to nothing).
    const std::optional<FairDice::Check>& DiceVerdict() const { return verdict_; }
    const FairDiceVerifier& Verifier() const { return verifier_; }
    const GameInfoPtr& Game() const { return game_; }
    const DeskInfoPtr& Desk() const { return desk_; }

private:
    void RemoveWaitingSeat(int index);
    void SendFast(int type, int index);
    void OnGamePush(std::string_view method, const RPCReqPtr& req);
    void Reveal(const JObjectPtr& param);
    Ludo* Controller() const;
    std::string ModeEvent(std::string_view ranked, std::string_view friendRoom) const;

    GameInfoPtr game_;
    DeskInfoPtr desk_;
    TableScreens& screens_;
    ChatHistory chat_;
    ChatAllowance allowance_;
    FairDiceVerifier verifier_;
    std::optional<FairDice::Check> verdict_;
    bool matchingShown_ = false;
    bool finished_ = false;  // the game's result has come; a repeated one is not paid twice
    // Router entries outlive the table; they check this first.
    std::shared_ptr<OnlineTable*> self_;
};

}  // namespace ludo
