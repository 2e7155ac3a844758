#pragma once
// What the game-over dialog does, apart from drawing it: recording the result, the ways on (main
// menu, play again in each mode, the share) and the host's rematch invitation with its 29 s count.
// The dialog holds one and binds its buttons to it:
//
//     GameOverResult r = flow.Open(Ludo::Info, StepSums(ludo->Players), winIndex);
//     btnRestart -> flow.OnRestartClick();  btnAccept -> flow.OnRematchClick(true);
//     flow.OnRematch(host, bet); flow.StartInvitationClock(engine.Tasks(), node, [&] { Redraw(); });
#include <cstdint>
#include <functional>
#include <string>

#include "engine/Tasks.h"
#include "game/GameInfo.h"
#include "ui/gameover/GameOverResult.h"
#include "ui/gameover/GameOverServices.h"

namespace ludo {

class GameOverFlow {
public:
    static constexpr const char* ScreenShotFile = "ScreenShot.png";

    explicit GameOverFlow(GameOverServices& services) : s_(services) {}

    // Records the finished game `info` (active day, analytics event, experience and sound) and returns
    // the rows to show.
    GameOverResult Open(const GameInfoPtr& info, const std::vector<GameOverSeat>& seats, int winIndex);
    // The play-again button: only the host of a friend room calls a rematch.
    bool CanRestart() const;

    void OnClickLobby();
    void OnRestartClick();
    // Starts the capture and shares the picture once its file exists (checked every frame).
    void OnScreenShotClick(Scheduler& tasks, Node* owner);
    // Accept (with the coins for the table's stake) or decline the host's invitation.
    void OnRematchClick(bool isAccept, int tableBet);

    // --- the invitation (friend rooms, for everyone but the host)
    // Shows it for `hostName` and the room's stake.
    void OnRematch(const std::string& hostName, int bet);
    // One run of the once-a-second count; false once it has expired (the room is left).
    bool ShowRemacthTime();
    // Runs the count on `tasks`, first at once, while `owner` lives; onTick after every run.
    TaskHandle StartInvitationClock(Scheduler& tasks, Node* owner, std::function<void()> onTick);

    bool invitationShown = false;
    int32_t showTime = 30;  // the invitation's count; 30 again for every game
    std::string txtMatch, txtMatchTip;

private:
    static GameInfoPtr EnterFriendTable(GameOverServices& s, const GameInfoPtr& old, const RPCResp& resp);
    void LeaveQuietly();

    GameOverServices& s_;
    GameInfoPtr info_;
    TaskHandle invitation_;
};

// The friend-room record of a desk: own seat from the desk, colour 0, the desk's stake, and one
// player per desk player (own colour 0, the others' seat modulo 4). Also used after a relaunch.
GameInfoPtr FriendRecordOf(const DeskInfo& desk);

}  // namespace ludo
