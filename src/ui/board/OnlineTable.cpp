/*
 * Routes the server's pushes for one table to the board and holds back those that do not fit the
 * state of the game. Desk pushes edit the player lists in game_, and OnStart hands those lists to
 * the controller. Game pushes pass through OnGamePush, which feeds the result's seed to the dice
 * check before the controller sees it. Rolls reach the same check through a listener added in
 * OnShow. Handlers registered elsewhere reach the table through the shared slot self_, which the
 * destructor empties, so late calls do nothing. Attach and OnShow both have to run before rolls
 * and pushes arrive.
 */
#include "ui/board/OnlineTable.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/Node.h"
#include "engine/Tween.h"
#include "engine/ui/Text.h"
#include "foundation/log/Log.h"
#include "game/GameServices.h"
#include "game/Ludo.h"
#include "game/LudoPlayer.h"
#include "game/LudoRes.h"
#include "game/PlayerUI.h"
#include "game/rules/Defines.h"
#include "game/rules/Track.h"
#include "online/protocol/Actions.h"

namespace ludo {

namespace {

void SetText(Text* t, const std::string& s) {
    if (t) t->SetText(s);
}

// A text from code replaces the template's key for good (a later first show would bring it back).
void SetFixedText(Text* t, const std::string& s) {
    if (!t) return;
    t->SetKey("");
    t->SetText(s);
}

void SetActive(Node* n, bool on) {
    if (n) n->SetActive(on);
}

// Null for a position outside 0 to 3 or without board resources, so callers can pass an index
// straight from a push and test only the result.
PlayerUI* PanelAt(Ludo* l, int pos) {
    if (!l || !l->Res || pos < 0 || pos >= 4) return nullptr;
    return l->Res->PlayerUIs[static_cast<size_t>(pos)];
}

JObjectPtr Empty() { return JObject::New(); }

// Attach registers exactly these entries. The size is written out, so a new push needs its entry
// here and a larger count.
constexpr std::array<RPCInvokeAttribute<OnlineTable>, 10> kInvokes = {
    LUDO_RPC_INVOKE(OnlineTable, OnPlayerJoin),      LUDO_RPC_INVOKE(OnlineTable, OnStart),
    LUDO_RPC_INVOKE(OnlineTable, OnPlayerLeave),     LUDO_RPC_INVOKE(OnlineTable, OnPlayerDisconnect),
    LUDO_RPC_INVOKE(OnlineTable, OnRematch),         LUDO_RPC_INVOKE(OnlineTable, OnAccept),
    LUDO_RPC_INVOKE(OnlineTable, OnDeskDelete),      LUDO_RPC_INVOKE(OnlineTable, OnRobotStart),
    LUDO_RPC_INVOKE(OnlineTable, OnPlayerStopRobot), LUDO_RPC_INVOKE(OnlineTable, OnChatMsg),
};

}  // namespace

std::span<const RPCInvokeAttribute<OnlineTable>> OnlineTable::RPCInvokes() { return kInvokes; }

OnlineTable::OnlineTable(GameInfoPtr game, DeskInfoPtr desk, TableScreens& screens)
    : game_(std::move(game)), desk_(std::move(desk)), screens_(screens), self_(std::make_shared<OnlineTable*>(this)) {
    // Reads the members, not the parameters: both parameters have been moved from by now. Without
    // game info the seat is -1 and the seed empty.
    verifier_.Begin(desk_ ? desk_->id : std::string(), game_ ? game_->MyIndex : -1, game_ ? game_->ClientSeed : "");
}

// Empties the slot that router entries, the roll listener and pending answers share. They hold the
// slot itself, so it outlives the table and they find null there.
OnlineTable::~OnlineTable() { *self_ = nullptr; }

// The comparison is by pointer, so a null game_ would match a null Ludo::Info. Methods that read
// game_ therefore check it as well as the controller.
Ludo* OnlineTable::Controller() const {
    Ludo* l = Ludo::Ins();
    // Another game's controller is not this table's.
    return l && Ludo::Info == game_ ? l : nullptr;
}

// Any mode but OnlinePvp, and a missing game_, gives the friendRoom name.
std::string OnlineTable::ModeEvent(std::string_view ranked, std::string_view friendRoom) const {
    return std::string(game_ && game_->Mode == GameMode::OnlinePvp ? ranked : friendRoom);
}

void OnlineTable::Attach(RPCRouter& router) {
    std::shared_ptr<OnlineTable*> self = self_;
    for (const RPCInvokeAttribute<OnlineTable>& marked : RPCInvokes()) {
        auto method = marked.Method;
        router.Register(Pushes::DeskModule, marked.Name, [self, method](const RPCReqPtr& req) {
            if (OnlineTable* t = *self) (t->*method)(req);
        });
    }
    // The handler keeps m as a view, so the names from PushMethods() must stay in memory as long
    // as the router's entries do.
    for (std::string_view m : Ludo::PushMethods())
        router.Register(Pushes::GameModule, m, [self, m](const RPCReqPtr& req) {
            if (OnlineTable* t = *self) t->OnGamePush(m, req);
        });
}

void OnlineTable::OnGamePush(std::string_view method, const RPCReqPtr& req) {
    Ludo* l = Controller();
    if (!l) {
        // Even with no board open the seed is still checked, so DiceVerdict() can be filled; the
        // result itself goes no further.
        if (method == "OnFinish") Reveal(req->Param);
        Log::Error(req->Action + ": no board of this table is open");
        return;
    }
    // Moves and results belong to a running game: one before the start or after the result would
    // move pieces nobody rolled for, or pay the pot twice.
    if (!l->IsGamePlaying || finished_) {
        Log::Error(req->Action + (finished_ ? ": the game is over" : ": the game has not started"));
        return;
    }
    if (method == "OnFinish") {
        // Set before the controller is called, so a second OnFinish is turned away by the guard
        // above, even one that arrives while the first is being handled.
        finished_ = true;
        // The seed comes with the result, so the verdict is there when the game-over dialog opens.
        Reveal(req->Param);
    }
    l->InvokePush(method, GameReq{req->Action, req->Param});
}

void OnlineTable::Reveal(const JObjectPtr& param) {
    // The first verdict stands until OnStart clears it. OnFinish and OnDeskDelete can both carry a
    // reveal, and the later one is then ignored.
    if (verdict_ || !param) return;
    verdict_ = verifier_.OnReveal(param);
    // No verdict leaves verdict_ empty, so a later reveal can still be checked.
    if (!verdict_) return;
    if (verdict_->ok) Log::Info("骰子验证通过 table=" + verifier_.Record().table);
    else Log::Error("骰子验证失败 roll=" + std::to_string(verdict_->failedRoll) + ": " + verdict_->why);
}

void OnlineTable::OnShow() {
    Ludo* l = Controller();
    if (l) {
        // Captures the shared slot instead of the bare pointer, because the controller may still
        // raise the event after the table has gone.
        l->EvtServerRoll.Add([self = self_](int seat, const JObjectPtr& roll) {
            if (OnlineTable* t = *self) t->verifier_.OnRoll(roll, seat);
        });
    }
    chat_.Clear();
    allowance_.Reset();
    matchingShown_ = game_ && game_->Mode == GameMode::OnlinePvp;
    if (l && l->Res) {
        SetActive(l->Res->goMatching, matchingShown_);
        // The pot's whole box is the text's parent node, so the parent is switched and not just
        // the number.
        if (l->Res->txtWin) SetActive(l->Res->txtWin->GetNode()->Parent(), game_ && game_->Mode == GameMode::OnlinePvp);
    }
    RefreshJoined();
    if (l) l->SetPlayerInfo();
    RefreshCheat();
    RefreshDiamond();
}

// Only ever raises the notice. A restored session does not lower it here; that is left to
// OnConnect.
void OnlineTable::OnFrame(bool loggedInAndConnected) {
    if (loggedInAndConnected) return;
    Ludo* l = Controller();
    if (!l || !l->Res) return;
    SetActive(l->Res->goMatching, true);
    SetFixedText(l->Res->txtMatch, std::string(Reconnecting));
    if (l->Res->txtJoinCounts) SetActive(l->Res->txtJoinCounts->GetNode(), false);
    matchingShown_ = true;
}

void OnlineTable::OnConnect() {
    Ludo* l = Controller();
    // Once lowered, the flag makes further login answers do nothing until the panel is raised
    // again.
    if (!matchingShown_ || !l || !l->Res) return;
    SetActive(l->Res->goMatching, false);
    matchingShown_ = false;
}

void OnlineTable::RefreshJoined() {
    Ludo* l = Controller();
    if (!l || !l->Res || !game_) return;
    const int n = static_cast<int>(game_->Players.size());
    SetText(l->Res->txtJoinCounts, screens_.Text("UI_GAMEBOARD", std::to_string(n)));
    // Widened before multiplying, so a large bet cannot overflow an int. Three players at a bet of
    // 500 show 1500.
    SetText(l->Res->txtWin, std::to_string(static_cast<int64_t>(n) * game_->MyBet));
}

void OnlineTable::RefreshCheat() {
    Ludo* l = Controller();
    if (!l || !l->Res) return;
    std::string left(1, 'x');
    left += std::to_string(AllCheatTimes - l->CheatTimes);
    SetText(l->Res->txtLeftCheat, left);
    // The price doubles with each use: after 2 uses the board shows x3 left and a price of 4. The
    // clamp keeps the shift in range whatever the counter holds.
    SetText(l->Res->txtCheatDiamond, std::to_string(int64_t{1} << std::clamp(l->CheatTimes, 0, 30)));
}

void OnlineTable::RefreshDiamond() {
    Ludo* l = Controller();
    if (!l || !l->Res) return;
    SetText(l->Res->txtDiamond, std::to_string(GameServices::Current().Diamond()));
}

// ---------------------------------------------------------------- pushes

void OnlineTable::OnPlayerJoin(const RPCReqPtr& req) {
    auto desk = std::make_shared<DeskPlayerInfo>(req->Param["player"]->AsObject());
    if (!game_) return;
    // Seats are list positions: a join takes the next free seat of a table still waiting.
    Ludo* l = Controller();
    const int next = static_cast<int>(game_->Players.size());
    // With two players seated the next seat is 2, so a join for seat 1 (a repeat) or seat 3 (a
    // gap) is refused. This keeps seat number and list position equal.
    if ((l && l->IsGamePlaying) || desk->Index != next || next >= Rules::MaxPlayers) {
        Log::Error("Desk.OnPlayerJoin: seat " + std::to_string(desk->Index) + " cannot join (next seat " +
                   std::to_string(next) + (l && l->IsGamePlaying ? ", the game runs)" : ")"));
        return;
    }
    // Both lists grow together, so one position means the same player in each.
    game_->Players.push_back(std::make_shared<LudoPlayer>(desk->Index, ((desk->Index % 4) + 4) % 4, false, GameState::NotStart));
    game_->DeskPlayers.push_back(desk);
    if (screens_.RoomDialogOpen()) {
        const int n = static_cast<int>(game_->Players.size());
        // The count leaves out the host: with three seated the text gets 2. The button works from
        // two players on.
        screens_.UpdateRoomDialog(n >= 2, screens_.Text("UI_GAMEBOARD_5", std::to_string(n - 1)));
    }
    RefreshJoined();
}

void OnlineTable::OnStart(const RPCReqPtr& req) {
    const int first = req->Param["index"]->AsInt();
    Ludo* l = Controller();
    if (!l || !game_) {
        Log::Error("Desk.OnStart: no board of this table is open");
        return;
    }
    // The controller receives its players only further down, so a seat it does not know yet is
    // accepted when game_->Players has it.
    if (!l->IsValidPlayer(first) && (first < 0 || static_cast<size_t>(first) >= game_->Players.size())) {
        Log::Error("Desk.OnStart: no player " + std::to_string(first));
        return;
    }
    if (l->IsGamePlaying) {
        Log::Error("Desk.OnStart: the game runs already");  // its stake is taken once
        return;
    }
    if (l->Res) SetActive(l->Res->goMatching, false);
    matchingShown_ = false;
    Log::Info("游戏开始");
    // Taken after all the refusals above, so a rejected start costs nothing.
    GameServices::Current().AddCoin(-static_cast<int64_t>(game_->MyBet));
    // Seats may have been renumbered since the join; the roll record counts from this start.
    verifier_.Begin(desk_ ? desk_->id : std::string(), game_->MyIndex, game_->ClientSeed);
    verifier_.OnStart(req->Param);
    // Without this Reveal would keep an earlier verdict and skip the seed of this game.
    verdict_.reset();
    l->CurPlayerIndex = first;
    l->Players = game_->Players;
    game_->TempPlayers = game_->DeskPlayers;
    l->SetPosAndColor();
    if (l->Res) l->Res->AdaptMap(*game_);
    l->Init();
    l->SetPlayerInfo();
    if (PlayerUI* ui = PanelAt(l, first)) ui->StartTimer();
    l->StartGame();
    RefreshCheat();
}

// Takes a seat out of both lists while no game runs, then renumbers the rest so that seat number
// and list position agree again, as OnPlayerJoin expects.
void OnlineTable::RemoveWaitingSeat(int index) {
    if (!game_) return;
    auto& desks = game_->DeskPlayers;
    auto& players = game_->Players;
    // Comes before the erase, because the player's ID is read from the entry about to go.
    if (game_->Mode == GameMode::OnlineFriend && screens_.RematchOpen() && index >= 0 &&
        static_cast<size_t>(index) < desks.size() && desks[static_cast<size_t>(index)])
        screens_.SetRematchStatus(desks[static_cast<size_t>(index)]->ID, 2);
    auto d = std::find_if(desks.begin(), desks.end(), [index](const DeskPlayerInfoPtr& p) { return p && p->Index == index; });
    auto p = std::find_if(players.begin(), players.end(), [index](const LudoPlayerPtr& x) { return x && x->MyIndex == index; });
    if (d == desks.end() && p == players.end()) {
        Log::Error("OnPlayerLeave: nobody sits at " + std::to_string(index));
        return;
    }
    // Remembers the own player by object, since the erase shifts positions. With MyIndex 2, a
    // leave of seat 1 moves that player to position 1 and MyIndex becomes 1. The pointer is only
    // compared afterwards, not followed.
    const LudoPlayer* me = nullptr;
    if (game_->MyIndex >= 0 && static_cast<size_t>(game_->MyIndex) < players.size()) me = players[static_cast<size_t>(game_->MyIndex)].get();
    if (d != desks.end()) desks.erase(d);
    if (p != players.end()) players.erase(p);
    for (size_t i = 0; i < desks.size(); ++i)
        if (desks[i]) desks[i]->Index = static_cast<int>(i);
    for (size_t i = 0; i < players.size(); ++i) {
        players[i]->MyIndex = static_cast<int>(i);
        if (players[i].get() == me) game_->MyIndex = static_cast<int>(i);
    }
    RefreshJoined();
}

void OnlineTable::OnPlayerLeave(const RPCReqPtr& req) {
    const bool leave = req->Param["leave"]->AsBool();
    const int index = req->Param["index"]->AsInt();
    Log::Info("OnPlayerLeave");
    Ludo* l = Controller();
    if (!l || !l->IsGamePlaying) {
        RemoveWaitingSeat(index);
        return;
    }
    // During a game a push with leave false changes nothing here.
    if (leave) l->RemoveOnlinePlayer(index);
}

void OnlineTable::OnPlayerDisconnect(const RPCReqPtr& req) {
    const int index = req->Param["index"]->AsInt();
    Ludo* l = Controller();
    // During a game a robot takes the seat over, announced on its own.
    if (l && l->IsGamePlaying) return;
    RemoveWaitingSeat(index);
}

void OnlineTable::OnRematch(const RPCReqPtr&) {
    if (!game_ || !screens_.GameOverOpen()) return;
    screens_.OnRematch(game_->GetDeskPlayer(0));
}

void OnlineTable::OnAccept(const RPCReqPtr& req) {
    const int index = req->Param["index"]->AsInt();
    const bool ready = req->Param["ready"]->AsBool();
    if (!game_ || game_->Mode != GameMode::OnlineFriend || !screens_.RematchOpen()) return;
    screens_.RefreshRematch();
    const auto& desks = game_->DeskPlayers;
    if (index < 0 || static_cast<size_t>(index) >= desks.size() || !desks[static_cast<size_t>(index)]) return;
    screens_.SetRematchStatus(desks[static_cast<size_t>(index)]->ID, ready ? 0 : 2);
}

void OnlineTable::OnDeskDelete(const RPCReqPtr& req) {
    // Covers a table closed before its result came; after OnFinish has given a verdict this does
    // nothing.
    Reveal(req->Param);
    // The player may confirm long after the push, so the slot is checked before screens_ is
    // touched. The request after the return to the menu uses no member.
    screens_.Alert(screens_.Text("UI_GAMEBOARD_6"), [this, self = self_] {
        if (!*self) return;
        screens_.BackToMainMenu();
        GameServices::Current().Req(Actions::DeskLeave, Empty(), false, nullptr, false);
    });
}

void OnlineTable::OnRobotStart(const RPCReqPtr& req) {
    const int index = req->Param["index"]->AsInt();
    Log::Info(std::to_string(index) + " 玩家已被机器人托管");
    if (!game_ || index < 0 || static_cast<size_t>(index) >= game_->Players.size()) {
        Log::Error("Desk.OnRobotStart: no player " + std::to_string(index));
        return;
    }
    Ludo* l = Controller();
    // Panel i is player i's, wherever it stands.
    if (PlayerUI* ui = PanelAt(l, index)) {
        SetActive(ui->goBot, true);
        // The timer restarts only if the seat taken over is the one to move.
        if (l && index == l->CurPlayerIndex) ui->StartTimer();
    }
    if (index == game_->MyIndex) {
        // OnStopRobotClick works only while this is set.
        game_->IsRobotPlaying = true;
        Log::Info("您已经被机器人托管");
        screens_.Event(ModeEvent("联机_托管", "好友_托管"));
    }
}

void OnlineTable::OnPlayerStopRobot(const RPCReqPtr& req) {
    const int index = req->Param["index"]->AsInt();
    Ludo* l = Controller();
    if (!l || !l->IsValidPlayer(index)) {
        Log::Error("Desk.OnPlayerStopRobot: no player " + std::to_string(index));
        return;
    }
    if (PlayerUI* ui = PanelAt(l, index)) SetActive(ui->goBot, false);
    Log::Info(std::to_string(index) + " 玩家 移除 机器人托管");
}

void OnlineTable::OnChatMsg(const RPCReqPtr& req) {
    if (!game_) return;
    const bool setting = GameServices::Current().GetSettingBool("SettingChat", true);
    // chat_ decides what the message may trigger; the lines below only carry out its flags.
    // Without a board the dialog can still be told.
    ChatArrival a = chat_.OnChatMsg(req->Param, *game_, setting);
    if (!a.msg) return;
    Ludo* l = Controller();
    if (a.showRedPoint && l && l->Res) l->Res->ShowChatRedPoint(true);
    if (a.addToDialog) screens_.ChatMsgAdded(a.msg);
    // The sender's index comes from the message, so it is checked against the players first and
    // against the four panels in PanelAt.
    if (a.showFastChat && a.msg->Index >= 0 && static_cast<size_t>(a.msg->Index) < game_->Players.size())
        if (PlayerUI* ui = PanelAt(l, a.msg->Index)) ui->ShowFastChat(a.msg->Type, a.fastIndex);
}

// ---------------------------------------------------------------- buttons

void OnlineTable::OnCheatClick() {
    Ludo* l = Controller();
    if (!l || !game_ || l->CurPlayerIndex != game_->MyIndex || !l->IsValidPlayer(l->CurPlayerIndex)) return;
    // Allows CheatTimes 0 to 4, so the price below runs from 1 to 16 diamonds. The price is only
    // compared with the balance here, not taken.
    if (l->CurPlayer().State != GameState::Start || l->CheatTimes > AllCheatTimes - 1) return;
    const int64_t price = int64_t{1} << l->CheatTimes;
    if (price > GameServices::Current().Diamond()) {
        screens_.Toast(screens_.Text("UI_GAMEBOARD_3"));
        screens_.OpenDiamondStore();
        return;
    }
    if (!l->Res) return;
    // The first click opens the choice with no marker lit; the next one drops the choice and
    // closes it.
    if (!l->Res->IsCheatShown()) {
        l->Res->SetCheatShow(true);
        for (Node* n : l->Res->goCheats) SetActive(n, false);
        return;
    }
    l->ClearCheat();
    l->Res->SetCheatShow(false);
}

void OnlineTable::OnCheatValueClick(int index) {
    Ludo* l = Controller();
    if (!l || index < 0 || index > 3) return;
    auto marker = [l](int i) -> Node* {
        return l->Res && static_cast<size_t>(i) < l->Res->goCheats.size() ? l->Res->goCheats[static_cast<size_t>(i)] : nullptr;
    };
    // A second click on the chosen value takes the choice back.
    if (index == l->LastCheatIndex) {
        SetActive(marker(index), false);
        l->ClearCheat();
        RefreshCheat();
        return;
    }
    l->LastCheatIndex = index;
    l->UseCheat = true;
    // All markers go dark first, so just the new one is lit.
    if (l->Res)
        for (Node* n : l->Res->goCheats) SetActive(n, false);
    SetActive(marker(index), true);
    l->Dices = Rules::CheatDices(index);
    screens_.Event(ModeEvent("联机_使用上帝之手", "好友_使用上帝之手"));
}

// Only asks; the sender must call Spend itself once it really sends.
bool OnlineTable::CheckSendChat() {
    std::optional<int64_t> wait = allowance_.Check(screens_.NowSeconds());
    if (!wait) return true;
    screens_.Toast(screens_.Text("UI_GAMEBOARD_4", std::to_string(*wait)));
    return false;
}

void OnlineTable::SendFast(int type, int index) {
    if (!CheckSendChat()) return;
    // Spent before the answer comes, so quick clicks count at once and a failed send is not given
    // back.
    allowance_.Spend(screens_.NowSeconds());
    JObjectPtr p = JObject::New();
    p->Add("type", type);
    p->Add("msg", std::to_string(index));
    // The slot is tested first: the answer may arrive after the table has gone, and ModeEvent
    // reads its members.
    GameServices::Current().Req(Actions::DeskSendChat, p, true, [this, self = self_](const GameResp& r) {
        if (!*self || !r.Success) return;
        screens_.Event(ModeEvent("联机_发送表情", "好友_发送表情"));
    }, false);
    if (Ludo* l = Controller())
        if (l->Res) SetActive(l->Res->goFastChat, false);
}

void OnlineTable::OnSendFastWord(int index) { SendFast(1, index); }
void OnlineTable::OnSendEmoji(int index) { SendFast(2, index); }

void OnlineTable::OnStopRobotClick() {
    Ludo* l = Controller();
    if (l && game_ && game_->IsRobotPlaying) l->StopRobotPlaying();
}

void OnlineTable::Leave() {
    Ludo* l = Controller();
    // Counted only while a game runs; leaving a waiting table sends no event.
    if (l && l->IsGamePlaying) screens_.Event(ModeEvent("联机_中途离开", "好友_中途离开"));
    GameServices::Current().Req(Actions::DeskLeave, Empty(), false, nullptr, false);
    screens_.BackToMainMenu();
}

}  // namespace ludo
