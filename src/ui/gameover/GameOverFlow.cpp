/*
 * Carries a player from the end of a game to the next step: back to the menu, a restart, a
 * friend-room rematch or a shared screenshot. Open comes first, since it stores the game record
 * and resets the invitation that the click handlers and the clock rely on. Requests are answered
 * later through callbacks that capture the old record and the services, and a usable answer
 * becomes a new game record with its board opened. Answers that fail or cannot be read open no
 * board.
 */
#include "ui/gameover/GameOverFlow.h"

#include "foundation/log/Log.h"
#include "foundation/text/PlayerText.h"
#include "game/LudoPlayer.h"
#include "ui/localization/LocalizedUtil.h"

namespace ludo {
namespace {

// Returns null both when the answer cannot be parsed and when its seats fail CheckSeats; the
// reason is logged here, so callers simply stop.
DeskInfoPtr DeskOf(const RPCResp& resp) {
    DeskInfoPtr desk;
    try {
        desk = std::make_shared<DeskInfo>(resp.Ret->AsObject());
    } catch (const std::exception& e) {
        Log::Error(std::string("table record unreadable: ") + e.what());
        return nullptr;
    }
    if (Result<> seats = CheckSeats(*desk); !seats) {
        Log::Error("table record unusable: " + seats.Error());
        return nullptr;
    }
    return desk;
}

void AddPlayers(GameInfo& game, const DeskInfo& desk, int myColor) {
    for (const auto& p : desk.players) {
        // Empty seats are skipped, and both lists are filled in the same pass, so a player's game
        // entry and desk entry are added at matching positions.
        if (!p) continue;
        int color = p->Index == game.MyIndex ? myColor : p->Index % 4;
        game.Players.push_back(std::make_shared<LudoPlayer>(p->Index, color, false, GameState::NotStart));
        game.DeskPlayers.push_back(p);
    }
}

int MySeat(const DeskInfo& desk) { return desk.myPlayer ? desk.myPlayer->Index : 0; }

}  // namespace

// The table of a friend-room rematch or accepted invitation: the old record lets its players go, a
// new one is made from the desk and its board opened. Static: by now the stack has returned to the
// menu and the dialog that asked is gone.
GameInfoPtr GameOverFlow::EnterFriendTable(GameOverServices& s, const GameInfoPtr& old, const RPCResp& resp) {
    DeskInfoPtr desk = DeskOf(resp);
    if (!desk) return nullptr;
    if (old) {
        // The old lists are cleared after the new desk has proved usable, so a bad answer leaves
        // the old record as it was.
        old->Players.clear();
        old->DeskPlayers.clear();
    }
    GameInfoPtr game = FriendRecordOf(*desk);
    game->DeskInfo = desk;
    s.OpenBoard(game, desk);
    return game;
}

GameInfoPtr FriendRecordOf(const DeskInfo& desk) {
    GameInfoPtr game = GameInfo::LoadFriend(MySeat(desk), 0, desk.bet);
    AddPlayers(*game, desk, 0);
    return game;
}

GameOverResult GameOverFlow::Open(const GameInfoPtr& info, const std::vector<GameOverSeat>& seats, int winIndex) {
    info_ = info;
    // Each game's invitation gets its whole 29 s, also on a dialog reused from an earlier game.
    showTime = 30;
    invitationShown = false;
    invitation_.Cancel();
    s_.SetValid();
    // Filled just once per record: opening the dialog again for the same game keeps the list taken
    // the first time.
    if (info_ && info_->TempPlayers.empty()) info_->TempPlayers = info_->DeskPlayers;
    // A missing record is judged as a local AI game at seat 0 with no bet. It does not count as
    // offline below, so it shows no ad.
    GameOverResult r = GameOverResult::Of(info ? info->Mode : GameMode::LocalAi, info ? info->MyIndex : 0,
                                          info ? info->MyBet : 0, seats, winIndex);
    s_.Event(r.ResultEvent());
    if (r.won) s_.AddExp(GameOverResult::WinExp);
    s_.PlaySfx(r.Sound());
    bool offline = info && !info->IsOnline();
    if (offline && !s_.IsGuiding()) s_.ShowInter("GameOver");
    return r;
}

bool GameOverFlow::CanRestart() const {
    // In a friend room seat 0 alone may restart; the other seats have to wait for an invitation.
    // Other modes may always restart.
    return !(info_ && info_->Mode == GameMode::OnlineFriend && info_->MyIndex != 0);
}

// Does not block and ignores the answer, so leaving the screen does not depend on the server.
void GameOverFlow::LeaveQuietly() { s_.Req("Desk.Leave", JObject::New(), false, nullptr); }

void GameOverFlow::OnClickLobby() {
    invitation_.Cancel();
    if (info_ && info_->IsOnline()) {
        LeaveQuietly();
        s_.BackToMenu();
        s_.ShowInter("GameOver");
        return;
    }
    s_.BackToMenu();
}

void GameOverFlow::OnRestartClick() {
    if (!info_) return;
    GameOverServices& s = s_;
    switch (info_->Mode) {
        case GameMode::OnlineFriend: {
            if (!CanRestart()) return;
            s.Event(GameOverResult::RestartEvent(info_->Mode));
            // The answers below run after the dialog is gone: they hold no pointer to it.
            GameInfoPtr old = info_;
            // The menu returns whatever the answer was; a failed rematch ends there, and the lobby
            // opens once the new table has.
            s.Req("Desk.Rematch", JObject::New(), true, [old, &s](const RPCResp& resp) {
                s.BackToMenu();
                if (!resp.Success()) return;
                if (EnterFriendTable(s, old, resp)) s.ShowRematchLobby();
            });
            return;
        }
        case GameMode::OnlinePvp: {
            // Checked before anything changes, so a player short of coins stays on the dialog.
            // With a bet of 500, 499 coins bring up the offer and 500 go on to join.
            if (s.Coin() < info_->MyBet) {
                s.ShowCoinOffer();
                return;
            }
            s.BackToMenu();
            JObjectPtr p = JObject::New();
            p->Add("mode", s.OnlineGameMode());
            p->Add("bet", info_->MyBet);
            GameInfoPtr old = info_;
            s.Req("Desk.Join", p, true, [old, &s](const RPCResp& resp) {
                if (!resp.Success()) return;
                DeskInfoPtr desk = DeskOf(resp);
                if (!desk) return;
                s.Event(GameOverResult::RestartEvent(GameMode::OnlinePvp));
                // The seat comes from the new desk, while the colour and bet carry over from the
                // finished game.
                GameInfoPtr game = GameInfo::LoadOnline(MySeat(*desk), old->MyColorIndex, old->MyBet);
                game->DeskInfo = desk;
                AddPlayers(*game, *desk, old->MyColorIndex);
                s.OpenBoard(game, desk);
                // Readiness is reported after the board is opened, and its answer is not awaited.
                JObjectPtr ready = JObject::New();
                ready->Add("ready", true);
                s.Req("Desk.ChangeReady", ready, true, nullptr);
            });
            return;
        }
        case GameMode::LocalAi:
        case GameMode::LocalPvp:
            s.Event(GameOverResult::RestartEvent(info_->Mode));
            s.RestartLocalGame();
            return;
    }
}

void GameOverFlow::OnScreenShotClick(Scheduler& tasks, Node* owner) {
    std::string dir = s_.PersistentDataPath();
    std::string path = dir + "/" + ScreenShotFile;
    s_.CaptureScreen(path);
    // The wait captures the services and the path but not this object, so its callbacks do not
    // need the flow to live on.
    GameOverServices& s = s_;
    // The capture lands after this frame at the earliest; the file is looked for every frame after,
    // without a limit, as a slow disk only delays the share.
    tasks.Until(owner, 0, 0, [&s, path] { return s.FileExists(path); },
                [&s, path] { s.Share(LocalizedUtil::T("UI_ONLINEGAMEOVERDIALOG_1"), path); });
}

void GameOverFlow::OnRematchClick(bool isAccept, int tableBet) {
    GameOverServices& s = s_;
    if (!isAccept) {
        invitation_.Cancel();
        invitationShown = false;
        LeaveQuietly();
        s.BackToMenu();
        return;
    }
    // This return comes before the clock is cancelled, so the invitation keeps counting down and
    // can still be accepted once the player has enough coins.
    if (s.Coin() < tableBet) {
        s.ShowCoinOffer();
        return;
    }
    JObjectPtr p = JObject::New();
    p->Add("ready", true);
    // The count stops while the answer is awaited, so it cannot leave the room under an accept.
    invitation_.Cancel();
    invitationShown = false;
    GameInfoPtr old = info_;
    s.Req("Desk.Accept", p, true, [old, &s](const RPCResp& resp) {
        if (!resp.Success()) {
            // A failed accept gives up the seat but stays on the dialog; the invitation was
            // already withdrawn above.
            s.Req("Desk.Leave", JObject::New(), true, nullptr);
            return;
        }
        s.BackToMenu();
        if (EnterFriendTable(s, old, resp)) s.ShowMatching();
    });
}

void GameOverFlow::OnRematch(const std::string& hostName, int bet) {
    txtMatch = LocalizedUtil::T("UI_ONLINEGAMEOVERDIALOG", PlayerText::Clean(hostName), bet);
    invitationShown = true;
}

bool GameOverFlow::ShowRemacthTime() {
    // Returning true keeps the clock running without using up time, so it can be started before an
    // invitation arrives.
    if (!invitationShown) return true;
    // From 30, the first counted tick shows 29 seconds. The thirtieth reaches 0, leaves the table,
    // hides the invitation and returns false to stop the clock.
    showTime -= 1;
    bool expired = showTime <= 0;
    if (expired) {
        LeaveQuietly();
        invitationShown = false;
    }
    txtMatchTip = LocalizedUtil::T("UI_ONLINEGAMEOVERDIALOG_EXPIRES", MinutesSeconds(showTime));
    return !expired;
}

TaskHandle GameOverFlow::StartInvitationClock(Scheduler& tasks, Node* owner, std::function<void()> onTick) {
    // Cancelling first keeps two clocks from counting the same invitation down at double speed.
    // The tick captures this, so it must be stopped before the flow is destroyed.
    invitation_.Cancel();
    invitation_ = tasks.Every(owner, 1.0, [this, onTick = std::move(onTick)] {
        bool go = ShowRemacthTime();
        // Runs after the count, on the expiring tick too, so the caller can show the final text
        // and hide the invitation.
        if (onTick) onTick();
        return go;
    }, true);
    return invitation_;
}

}  // namespace ludo
