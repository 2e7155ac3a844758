/*
 * Runs one game on the board screen: it sets up the players, passes the turn, takes dice and
 * moves, and applies what the server sends. OnCreated ties in the board and the panels and starts
 * an offline game at once, while an online game follows the pushes handed to InvokePush. The turn
 * lives in CurPlayerIndex and each player's State, and a tap on the dice counts only in
 * GameState::Start. NextTurn closes the old seat and picks the next one, and OnNextTurn opens it,
 * rolling straight away for a robot.
 */
#include "game/Ludo.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>

#include "engine/Engine.h"
#include "engine/Node.h"
#include "foundation/log/Log.h"
#include "foundation/time/TimeSource.h"
#include "game/Board.h"
#include "game/LudoPlayer.h"
#include "game/LudoRes.h"
#include "game/Piece.h"
#include "game/PlayerUI.h"
#include "game/rules/Track.h"

namespace ludo {

GameInfoPtr Ludo::Info;

namespace {
// Gives null for missing resources, for an index outside the four panels and for an empty slot, so
// callers need to test just one pointer.
PlayerUI* Panel(LudoRes* res, int index) {
    if (!res || index < 0 || index >= 4) return nullptr;
    return res->PlayerUIs[static_cast<size_t>(index)];
}

// These must stay the same names that InvokePush compares against; nothing else ties the two lists
// together.
constexpr std::array<std::string_view, 8> kPushMethods = {"OnDice",      "OnRobotDice",      "OnMovePiece",
                                                          "OnRobotMovePiece", "OnTurnStart", "OnRobotTurnStart",
                                                          "OnTurnEnd",   "OnFinish"};
}  // namespace

Ludo::Ludo() {
    instance_ = this;
    isInited = false;
    LastDice6 = false;
    AllPieces.clear();
}

Ludo::~Ludo() {
    // Another Ludo may have put itself in instance_ since, and that one must stay.
    if (instance_ == this) instance_ = nullptr;
    // The players belong to the game record, which may outlive the screen.
    for (auto& p : Players) p->Leave(*this);
}

// Does the destructor's clean-up when the component goes and also detaches the panels, except
// those that already have another host. Players is not emptied, so Leave runs on the same players
// again when the destructor follows.
void Ludo::OnDestroy() {
    if (instance_ == this) instance_ = nullptr;
    for (auto& p : Players) p->Leave(*this);
    if (Res)
        for (PlayerUI* ui : Res->PlayerUIs)
            if (ui && ui->Host() == this) ui->SetHost(nullptr);
}

// at() throws for an index outside the list, a negative one included, since the cast turns it into
// a huge number.
LudoPlayer& Ludo::CurPlayer() const { return *Players.at(static_cast<size_t>(CurPlayerIndex)); }

// Needs Info to be set as well as a valid MyIndex.
LudoPlayer& Ludo::MyPlayer() const { return *Players.at(static_cast<size_t>(Info->MyIndex)); }

void Ludo::OnCreated(Board* board, LudoRes* res) {
    instance_ = this;
    LudoBoard = board;
    Res = res;
    if (Res)
        for (PlayerUI* ui : Res->PlayerUIs)
            if (ui) ui->SetHost(this);
    // LudoBoard and Res must be stored by now, because Init lays out the board and StartGame
    // lights the first seat through them.
    if (Info && !Info->IsOnline()) {
        Info->TempPlayers = Info->DeskPlayers;
        Init();
    }
}

void Ludo::Init() {
    CheatTimes = 0;
    LastDice6 = false;
    UseCheat = false;
    IsGamePlaying = false;
    LastCheatIndex = -1;
    // The old players are released before the list is replaced. The new list may hold the very
    // same players, which are then bound again by their Init below.
    for (auto& p : Players) p->Leave(*this);
    Players = Info ? Info->Players : std::vector<LudoPlayerPtr>{};
    if (LudoBoard) LudoBoard->Init(Info.get());
    Dices = AIDices = Defines::NormalDices;
    IsHandsOfGodTip = true;
    for (auto& p : Players) p->Init(*this);
    GameServices::Current().ResetChat();
    // Four slots per player in seat order, so two players have eight. SharedSquares treats 0 as a
    // slot with no square.
    BoardPos.assign(Players.size() * 4, 0);
    // An online game leaves here with IsGamePlaying false, and OnTurnStart does nothing until
    // StartGame has set it.
    if (Info && !Info->IsOnline()) {
        CurPlayerIndex = Info->MyIndex;
        StartGame();
        GameServices& services = GameServices::Current();
        if (!services.IsGuideEnd()) services.StartGameGuide();
    }
}

void Ludo::StartGame() {
    LastDice6 = false;
    IsGamePlaying = true;
    HandOfGodTimes = Defines::AllHandsOfGodTimes;
    // -1 means that no face has been picked for the next roll.
    UseHandsOfGodDice = -1;
    Result = GameResult::None;
    if (!IsValidPlayer(CurPlayerIndex)) {
        Log::Error("StartGame: no player " + std::to_string(CurPlayerIndex));
        return;
    }
    CurPlayer().State = GameState::Start;
    IsHandsOfGodTip = true;
    if (PlayerUI* ui = Panel(Res, CurPlayerIndex)) ui->ShowTip(true);
    if (Res) Res->SetHomeAlpha(CurPlayer().ColorIndex, true);
    // OnClickDice turns away taps for an offline robot, so a robot that begins must have its roll
    // started here.
    if (CurPlayer().IsRobot) CurPlayer().Dice(-1);
}

void Ludo::RestartGame() {
    IsGamePlaying = false;
    CurPlayerIndex = Info ? Info->MyIndex : 0;
    if (Res)
        for (PlayerUI* ui : Res->PlayerUIs)
            if (ui) ui->Restart();
    // Any colour may be the one switched on when the game is cut short, so all four are switched
    // off; StartGame then switches on the first player's.
    if (Res)
        for (int c = 0; c < 4; ++c) Res->SetHomeAlpha(c, false);
    for (auto& p : Players) p->Reset();
    StartGame();
}

void Ludo::SetPosAndColor() {
    if (!Info || Info->MyIndex < 0 || static_cast<size_t>(Info->MyIndex) >= Info->Players.size()) return;
    auto& list = Info->Players;
    const int n = static_cast<int>(list.size());
    int me = Info->MyIndex;
    // The remainder keeps the sign of its left side, so 4 is added to bring negative colours into
    // 0..3: -1 gives (-1 + 4) % 4 = 3.
    int color = ((Info->MyColorIndex % 4) + 4) % 4;
    list[static_cast<size_t>(me)]->ColorIndex = color;
    if (n == 2) {
        // Two players sit opposite each other, two colours apart: colour 3 faces (3 + 2) % 4 = 1.
        list[static_cast<size_t>((me + 1) % 2)]->ColorIndex = (color + 2) % 4;
        return;
    }
    int prev = color;
    // Walks the seats after the local one, giving each the next colour. With four seats, me = 2
    // and colour 3, seats 3, 0 and 1 get colours 0, 1 and 2.
    for (int k = 1; k < n; ++k) {
        int idx = (me + k) % n;
        prev = (prev + 1) % 4;
        list[static_cast<size_t>(idx)]->ColorIndex = prev;
    }
}

void Ludo::SetPlayerInfo() {
    if (!Info || !Res) return;
    for (auto& p : Info->Players) {
        DeskPlayerInfoPtr desk = Info->GetDeskPlayer(p->MyIndex);
        // A player without a desk record leaves the panel as it is.
        if (!desk) continue;
        if (PlayerUI* ui = Panel(Res, p->MyIndex)) ui->SetPlayerData(desk);
    }
}

// The index is that of the tapped panel. Offline it is mapped to a player, who must be the current
// one and no robot, so in pass-and-play each person rolls from their own panel. Online, just the
// local player's own panel counts, in their own turn and while logged in.
void Ludo::OnClickDice(int index) {
    if (!Info || Info->IsRobotPlaying) return;
    if (!IsValidPlayer(CurPlayerIndex)) return;
    if (CurPlayer().State != GameState::Start) {
        Log::Info("Player " + std::to_string(CurPlayerIndex) + "不能投掷子");
        return;
    }
    if (!Info->IsOnline()) {
        if (CurPlayer().IsRobot) return;
        if (CurPlayerIndex != Rules::PlayerOfPanel(index, Info->PlayerCount)) return;
        if (UseHandsOfGodDice != -1) {
            int d = UseHandsOfGodDice;
            // Cleared before the roll, so that a face serves once even if Dice leads to another
            // roll before it returns.
            UseHandsOfGodDice = -1;
            CurPlayer().Dice(d);
        } else {
            CurPlayer().Dice(-1);
        }
        return;
    }
    if (GameServices::Current().IsLogin() && index == CurPlayerIndex && CurPlayerIndex == Info->MyIndex) CurPlayer().Dice(-1);
}

// Rolls a face named by the caller under much the same conditions as OnClickDice, with the local
// player's panel taken as the tapped one.
void Ludo::OnGMClickDice(int dice) {
    if (!IsGamePlaying || !Info || Info->IsRobotPlaying) return;
    if (!IsValidPlayer(CurPlayerIndex)) return;
    if (CurPlayer().State != GameState::Start) {
        Log::Info("Player " + std::to_string(CurPlayerIndex) + "不能投掷子");
        return;
    }
    if (Info->IsOnline()) {
        if (CurPlayerIndex != Info->MyIndex) return;
        Log::Info(std::to_string(CurPlayerIndex) + " 号玩家投掷子");
        CurPlayer().Dice(dice);
        return;
    }
    if (CurPlayer().IsRobot) return;
    int m = Rules::PlayerOfPanel(Info->MyIndex, Info->PlayerCount);
    if (CurPlayerIndex != m) {
        Log::Info(std::to_string(m) + " 号玩家不能投掷子");
        return;
    }
    Log::Info(std::to_string(m) + " 号玩家投掷子");
    // Offline, a face already picked through UseHandOfGod goes before the one passed in, and is
    // used up by this roll.
    if (UseHandsOfGodDice != -1) {
        int d = UseHandsOfGodDice;
        UseHandsOfGodDice = -1;
        CurPlayer().Dice(d);
    } else {
        CurPlayer().Dice(dice);
    }
}

int Ludo::Dice() {
    // An index without a player counts as no robot instead of making CurPlayer throw.
    bool robot = IsValidPlayer(CurPlayerIndex) && CurPlayer().IsRobot;
    // The generator is looked up at each roll, so one installed through TimeSources takes effect
    // from the next roll.
    return Rules::ControllerDice(robot, Dices, AIDices, TimeSources::Random());
}

void Ludo::NextTurn() {
    if (!IsValidPlayer(CurPlayerIndex)) return;
    if (Log::Wants(Log::Level::Info)) Log::Info(std::to_string(CurPlayerIndex) + " 玩家走棋结束");
    // The old seat's tip and home must be switched off before CurPlayerIndex moves on, as both are
    // found through it.
    if (PlayerUI* ui = Panel(Res, CurPlayerIndex)) ui->ShowTip(false);
    if (Res) Res->SetHomeAlpha(CurPlayer().ColorIndex, false);
    // The rules take a plain run of flags, so the players' are copied out, at most MaxPlayers of
    // them.
    bool removed[Rules::MaxPlayers] = {};
    const size_t players = std::min<size_t>(Players.size(), Rules::MaxPlayers);
    for (size_t i = 0; i < players; ++i) removed[i] = Players[i]->IsRemoved;
    int next = Rules::NextPlayerIndex(std::span<const bool>(removed, players), CurPlayerIndex);
    // With nobody left to play, CurPlayerIndex stays where it is and no turn is opened.
    if (next < 0) {
        Log::Error("NextTurn: every player has left");
        return;
    }
    CurPlayerIndex = next;
    OnNextTurn();
}

void Ludo::OnNextTurn() {
    if (!IsValidPlayer(CurPlayerIndex)) return;
    if (Res) Res->SetHomeAlpha(CurPlayer().ColorIndex, true);
    if (Log::Wants(Log::Level::Info)) Log::Info(std::to_string(CurPlayerIndex) + " 号玩家开始回合");
    if (IsOnline())
        if (PlayerUI* ui = Panel(Res, CurPlayerIndex)) ui->StartTimer();
    CurPlayer().State = GameState::Start;
    // A computer player rolls at once, which hides the tip before any frame could show it.
    if (CurPlayer().IsRobot)
        CurPlayer().Dice(-1);
    else if (PlayerUI* ui = Panel(Res, CurPlayerIndex))
        ui->ShowTip(true);
}

// Listeners hear of the end first. Online, only Result is set here and the result screen waits for
// the server's OnFinish; offline it is shown at once unless the tutorial is running.
void Ludo::GameOver(int winIndex) {
    EvtGameOver.Emit(winIndex);
    if (IsOnline()) {
        Result = GameResult::Mate;
        return;
    }
    GameServices& services = GameServices::Current();
    if (!services.IsGuiding()) services.ShowGameOver(winIndex);
}

void Ludo::RaisePiece(Piece& piece) { piece.GetNode()->SetAsLastSibling(); }

void Ludo::SetAllPieceLayer() {
    // Pieces on lower rows (nearer the bottom of the screen) are drawn over those above them.
    std::vector<Piece*>& order = layerOrder_;
    order.assign(AllPieces.begin(), AllPieces.end());
    // Pos >> 4 is the row. The sort is stable, so pieces on one row keep their AllPieces order and
    // do not swap between calls.
    std::stable_sort(order.begin(), order.end(), [](const Piece* a, const Piece* b) { return (a->Pos >> 4) < (b->Pos >> 4); });
    // Moving each piece to the front in this order leaves every parent's pieces first among its
    // children in reverse order, the other children after them as they were. Placing them there
    // directly gives the same arrangement with fewer moves: walking the order backwards, each
    // parent's pieces take its places 0, 1, 2...
    std::vector<std::pair<Node*, int>> nextPlace;  // per parent (the board, the bases)
    // The test comes before the decrement, so the unsigned index runs from size - 1 down to 0 and
    // an empty list is never entered.
    for (size_t i = order.size(); i-- > 0;) {
        Node* n = order[i]->GetNode();
        Node* parent = n->Parent();
        if (!parent) continue;
        auto it = std::find_if(nextPlace.begin(), nextPlace.end(), [parent](const auto& e) { return e.first == parent; });
        if (it == nextPlace.end()) it = nextPlace.insert(nextPlace.end(), {parent, 0});
        // If A, B and C are sorted in that order under one parent, C takes place 0, B place 1 and
        // A place 2. The places before this one are final, and a piece brought forward from behind
        // them does not disturb them.
        const int at = it->second++;
        if (parent->Child(static_cast<size_t>(at)) != n) n->SetSiblingIndex(at);
    }
}

void Ludo::RemoveLocalPlayer(int index) {
    if (!IsValidPlayer(index)) return;
    LudoPlayer& player = *Players[static_cast<size_t>(index)];
    if (player.IsRemoved) return;
    // Panel i is player i's wherever it stands.
    if (PlayerUI* ui = Panel(Res, player.MyIndex)) ui->LocalRemove();
    // The player stays in Players, so the other seats keep their indices and their BoardPos slots;
    // NextTurn hands this flag to the rules when it looks for the next seat.
    player.IsRemoved = true;
    for (Piece* p : player.MyPieces()) {
        p->ResetToHome(false, false);
        p->StopAnimations();
        p->GetNode()->SetActive(false);
    }
    // Only an open turn is closed, so a Win stays for Snapshot to find. The turn is not passed on
    // here: CurPlayerIndex still names this seat until NextTurn runs.
    if (player.State == GameState::Start || player.State == GameState::MyTurn) player.State = GameState::End;
}

void Ludo::RemoveOnlinePlayer(int index) {
    if (!IsValidPlayer(index) || !Info) return;
    LudoPlayer& player = *Players[static_cast<size_t>(index)];
    if (player.IsRemoved) return;
    std::string name;
    // Without a desk record the name stays empty and the tip is shown all the same.
    if (static_cast<size_t>(index) < Info->DeskPlayers.size() && Info->DeskPlayers[static_cast<size_t>(index)])
        name = Info->DeskPlayers[static_cast<size_t>(index)]->Name;
    GameServices& services = GameServices::Current();
    services.ShowTip(services.Localize("PLAYER_LEAVE", name));
    if (PlayerUI* ui = Panel(Res, player.MyIndex)) ui->LocalRemove();
    if (PlayerUI* ui = Panel(Res, player.MyIndex))
        if (ui->goBot) ui->goBot->SetActive(false);
    player.IsRemoved = true;
    for (Piece* p : player.MyPieces()) {
        p->ResetToHome(false, false);
        p->StopAnimations();
        p->GetNode()->SetActive(false);
    }
    if (player.State == GameState::Start || player.State == GameState::MyTurn) player.State = GameState::End;
}

void Ludo::StopRobotPlaying() {
    if (!Info) return;
    // The request goes out only while the flag is set, and the flag is cleared below, so calling
    // this again sends nothing more.
    if (Info->IsRobotPlaying) GameServices::Current().Req("Game.StopRobot", JObject::New(), true, nullptr, false);
    if (IsValidPlayer(Info->MyIndex))
        if (PlayerUI* ui = Panel(Res, MyPlayer().MyIndex))
            if (ui->goBot) ui->goBot->SetActive(false);
    Info->IsRobotPlaying = false;
}

void Ludo::BoardFromSteps(const std::vector<int>& mvList) {
    // The list has four steps per player in seat order: entry 6 belongs to player 6 / 4 = 1, piece
    // 6 % 4 = 2. Entries beyond the players are logged and ignored.
    const size_t n = std::min(mvList.size(), Players.size() * 4);
    if (mvList.size() > n) Log::Error("BoardFromSteps: " + std::to_string(mvList.size()) + " steps for " + std::to_string(n) + " pieces");
    // While the current player has yet to roll, no piece may be offered; otherwise each piece
    // works out its state from its owner's die.
    bool curStart = IsValidPlayer(CurPlayerIndex) && CurPlayer().State == GameState::Start;
    for (size_t i = 0; i < n; ++i) {
        LudoPlayer& owner = *Players[i / 4];
        if (i % 4 >= owner.MyPieces().size()) continue;
        Piece* piece = owner.MyPieces()[i % 4];
        int step = mvList[i];
        if (step < 0 || step > Rules::FinishStep) {
            Log::Error("BoardFromSteps: step " + std::to_string(step) + " is off the track");
            continue;
        }
        // Stopped first, or a hop still under way could carry the piece off the step it is about
        // to be put on.
        piece->StopAnimations();
        piece->ResetPulse();
        piece->MoveToStepNoTween(step);
        if (curStart) {
            piece->WaitForChoose(false);
        } else {
            piece->UpdateState(owner.CurDice());
        }
    }
}

// Server states 1, 2 and 3 become End, Start and MyTurn; other values leave the player's State as
// it was.
void Ludo::ApplyDeskState(LudoPlayer& player, int serverState) {
    switch (serverState) {
        case 1: player.State = GameState::End; break;
        case 2: player.State = GameState::Start; break;
        case 3: player.State = GameState::MyTurn; break;
        default: break;
    }
}

void Ludo::OnResume(const DeskInfo& deskInfo, bool fromRestart) {
    Log::Info("OnResume Start ===============>");
    // Checked before anything is changed, so a record with a bad index leaves the whole game as it
    // stood.
    if (!IsValidPlayer(deskInfo.nowIndex)) {
        Log::Error("OnResume: no player " + std::to_string(deskInfo.nowIndex));
        return;
    }
    // The turn has moved on from the seat held here, so its tip, timer, home and offered pieces
    // are closed while CurPlayerIndex still leads to them.
    if (CurPlayerIndex != deskInfo.nowIndex && IsValidPlayer(CurPlayerIndex)) {
        LudoPlayer& old = CurPlayer();
        if (PlayerUI* ui = Panel(Res, CurPlayerIndex)) {
            ui->ShowTip(false);
            ui->StopTimer();
        }
        if (Res) Res->SetHomeAlpha(old.ColorIndex, false);
        old.State = GameState::End;
        for (Piece* p : old.MyPieces()) p->WaitForChoose(false);
    }
    StopRobotPlaying();
    CurPlayerIndex = deskInfo.nowIndex;
    DeskPlayerInfoPtr desk;
    for (const auto& p : deskInfo.players)
        if (p && p->Index == deskInfo.nowIndex) desk = p;
    // Must come before BoardFromSteps, which reads this State to decide whether pieces may be
    // offered.
    if (desk) ApplyDeskState(CurPlayer(), desk->State);
    if (PlayerUI* ui = Panel(Res, CurPlayerIndex)) {
        ui->StartTimer();
        ui->AysncTimer(desk ? desk->StepUsed : 0);
    }
    if (deskInfo.mvList) BoardFromSteps(*deskInfo.mvList);
    if ((Info && CurPlayerIndex == Info->MyIndex) || fromRestart) {
        LudoPlayer& cur = CurPlayer();
        if (cur.State == GameState::Start) {
            if (PlayerUI* ui = Panel(Res, CurPlayerIndex)) ui->ShowTip(true);
        } else if (cur.State == GameState::MyTurn) {
            // BoardFromSteps worked with the die held until now. The server's die replaces it here
            // and the pieces are updated again, so that OnDiceDone finds them matching that die.
            cur.curDice = desk ? desk->NowDice : 0;
            for (Piece* p : cur.MyPieces()) p->UpdateState(cur.curDice);
            cur.OnDiceDone();
        }
    }
    Log::Info("On Resume Done <=================");
}

bool Ludo::CanChooseCheat() const {
    if (!IsOnline() || !IsValidPlayer(CurPlayerIndex) || CurPlayerIndex != Info->MyIndex) return false;
    if (CurPlayer().State != GameState::Start) return false;
    return Rules::CanChooseCheat(CheatTimes, GameServices::Current().Diamond());
}

// Works as a switch: choosing the current k again, or one outside 0..3, clears the choice. That
// comes before the CanChooseCheat test, so a choice can be dropped even when a new one would be
// refused. AIDices is left alone in both cases.
void Ludo::ChooseCheat(int k) {
    if (k == LastCheatIndex || k < 0 || k > 3) {
        ClearCheat();
        return;
    }
    if (!CanChooseCheat()) return;
    LastCheatIndex = k;
    UseCheat = true;
    Dices = Rules::CheatDices(k);
}

void Ludo::ClearCheat() {
    LastCheatIndex = -1;
    UseCheat = false;
    Dices = Defines::NormalDices;
}

bool Ludo::CanUseHandOfGod() const {
    return Info && Info->Mode == GameMode::LocalAi && IsValidPlayer(Info->MyIndex) &&
           MyPlayer().State == GameState::Start && HandOfGodTimes > 0;
}

bool Ludo::UseHandOfGod(int value) {
    if (!CanUseHandOfGod() || !Rules::IsValidDice(value)) return false;
    HandOfGodTimes -= 1;
    // Stored first because OnClickDice picks it up: a value of 6 is read there, the field returns
    // to -1 and the player rolls Dice(6).
    UseHandsOfGodDice = value;
    OnClickDice(Info->MyIndex);
    return true;
}

// ---------------------------------------------------------------- pushes

namespace {
// Returns 0, which is no die face, for a value out of range; OnDice and OnRobotDice then drop the
// push.
int ReadDice(const GameReq& req) {
    int dice = req.Param["dice"]->AsInt();
    if (!Rules::IsValidDice(dice)) {
        Log::Error(req.Action + ": dice " + std::to_string(dice) + " is not a die face");
        return 0;
    }
    return dice;
}
}  // namespace

void Ludo::OnDice(const GameReq& req) {
    int dice = ReadDice(req);
    if (dice == 0 || !IsValidPlayer(CurPlayerIndex)) return;
    // Sent before the roll is applied, so listeners get the push's parameters ahead of its
    // effects. A push without an index is reported for the current player.
    EvtServerRoll.Emit(req.Param["index"]->OptInt(CurPlayerIndex), req.Param);
    CurPlayer().Dice(dice);
}

void Ludo::OnRobotDice(const GameReq& req) {
    int dice = ReadDice(req);
    if (dice == 0 || !IsValidPlayer(CurPlayerIndex)) return;
    EvtServerRoll.Emit(req.Param["index"]->OptInt(CurPlayerIndex), req.Param);
    CurPlayer().RobotDice(dice);
}

namespace {
// Reads a move push; null when it does not name a piece of the current player.
Piece* MovedPiece(Ludo& ludo, const GameReq& req, int* sq) {
    int index = req.Param["index"]->AsInt();
    int piece = req.Param["piece"]->AsInt();
    *sq = req.Param["sq"]->AsInt();
    // The pieces are taken from the current player, so a push for another seat would move the
    // wrong player's piece and is refused.
    if (index != ludo.CurPlayerIndex) {
        Log::Error("OnMovePiece Index Error ! Server:" + std::to_string(index) + " Local:" + std::to_string(ludo.CurPlayerIndex));
        return nullptr;
    }
    if (!ludo.IsValidPlayer(index)) return nullptr;
    const auto& pieces = ludo.CurPlayer().MyPieces();
    if (piece < 0 || static_cast<size_t>(piece) >= pieces.size()) {
        Log::Error(req.Action + ": no piece " + std::to_string(piece));
        return nullptr;
    }
    return pieces[static_cast<size_t>(piece)];
}
}  // namespace

void Ludo::OnMovePiece(const GameReq& req) {
    int sq = 0;
    if (Piece* p = MovedPiece(*this, req, &sq)) p->RemoteMove(sq);
}

void Ludo::OnRobotMovePiece(const GameReq& req) {
    int sq = 0;
    if (Piece* p = MovedPiece(*this, req, &sq)) p->RobotMove(sq);
}

// Opens the seat the server names. CurPlayerIndex is not touched here; it moves in NextTurn, which
// OnTurnEnd calls.
void Ludo::OnTurnStart(const GameReq& req) {
    int index = req.Param["index"]->AsInt();
    if (!IsGamePlaying) return;
    if (!IsValidPlayer(index)) {
        Log::Error("OnTurnStart: no player " + std::to_string(index));
        return;
    }
    if (PlayerUI* ui = Panel(Res, index)) ui->StartTimer();
    LudoPlayer& p = *Players[static_cast<size_t>(index)];
    // The local player may have rolled again before this push came (the move landed first): that
    // roll stands, or its face would be dropped and the turn offered once more.
    if (p.AwaitsServerFace()) return;
    // When OnTurnEnd came first, OnNextTurn has already opened this seat and shown its tip, and
    // there is nothing left to do.
    if (p.State != GameState::Start) {
        p.State = GameState::Start;
        if (PlayerUI* ui = Panel(Res, index)) ui->ShowTip(true);
    }
}

void Ludo::OnRobotTurnStart(const GameReq& req) {
    int index = req.Param["index"]->AsInt();
    if (PlayerUI* ui = Panel(Res, index)) ui->StartTimer();
}

void Ludo::OnTurnEnd(const GameReq&) {
    if (!IsValidPlayer(CurPlayerIndex)) return;
    if (PlayerUI* ui = Panel(Res, CurPlayerIndex)) ui->StopTimer();
    // A roll the player did not move with (time-out) leaves nothing offered.
    for (Piece* p : CurPlayer().MyPieces())
        if (p->State == PieceState::Wait) p->SetStateBack();
    // Has to happen while CurPlayerIndex still names the seat that ends, since NextTurn moves it.
    CurPlayer().State = GameState::End;
    NextTurn();
}

void Ludo::OnFinish(const GameReq& req) {
    int winner = req.Param["winner"]->AsInt();
    Log::Info("On Game Over");
    if (!Info) return;
    if (winner == Info->MyIndex) {
        int64_t count = static_cast<int64_t>(Players.size());
        // The winner receives one stake per seat, their own and those of removed players included:
        // a bet of 100 with four players adds 400. Widening before the multiplication keeps a
        // large bet from overflowing an int.
        GameServices::Current().AddCoin(static_cast<int64_t>(Info->MyBet) * count);
    }
    ShowResultWhenStill(winner, 3.0);
}

// Looks every 0.1 seconds whether a piece still moves, by scheduling itself with less time left.
// Starting from 3.0 it gives up after about thirty looks and shows the result anyway. Without an
// engine nothing can be scheduled, so the result appears at once.
void Ludo::ShowResultWhenStill(int winner, double waitLeft) {
    constexpr double kStep = 0.1;
    bool moving = std::any_of(AllPieces.begin(), AllPieces.end(), [](const Piece* p) { return p && p->IsMoving(); });
    Engine* e = GetEngine();
    if (!moving || !e || waitLeft <= 0) {
        GameServices::Current().ShowGameOver(winner);
        return;
    }
    e->Tasks().After(GetNode(), kStep, [this, winner, waitLeft] { ShowResultWhenStill(winner, waitLeft - kStep); });
}

std::span<const std::string_view> Ludo::PushMethods() { return kPushMethods; }

// True means that the name is known, not that the push took effect: a handler may still have
// refused its parameters.
bool Ludo::InvokePush(std::string_view method, const GameReq& req) {
    if (method == "OnDice") OnDice(req);
    else if (method == "OnRobotDice") OnRobotDice(req);
    else if (method == "OnMovePiece") OnMovePiece(req);
    else if (method == "OnRobotMovePiece") OnRobotMovePiece(req);
    else if (method == "OnTurnStart") OnTurnStart(req);
    else if (method == "OnRobotTurnStart") OnRobotTurnStart(req);
    else if (method == "OnTurnEnd") OnTurnEnd(req);
    else if (method == "OnFinish") OnFinish(req);
    else return false;
    return true;
}

// ---------------------------------------------------------------- helpers

SquareList Ludo::SharedSquares() const {
    // Each code (not 0) once, where it first appears, when another slot holds it too.
    SquareList shared;
    for (size_t i = 0; i < BoardPos.size(); ++i) {
        const int v = BoardPos[i];
        if (v == 0 || shared.Contains(v)) continue;
        // Looking behind slot i is enough, because an equal code before it would have put v in the
        // list already. Slots 5, 0, 7, 5, 7 give 5 and 7.
        if (std::find(BoardPos.begin() + static_cast<std::ptrdiff_t>(i) + 1, BoardPos.end(), v) != BoardPos.end()) shared.Add(v);
    }
    return shared;
}

void Ludo::LayoutStacks(const SquareList& shared) {
    // Each code's stack in list order, its pieces in player order, scaled by how many slots hold it.
    for (int code : shared) {
        // Counted from BoardPos while the loop below goes by each piece's Pos, so the two must
        // agree or the scale will not suit the number of pieces placed.
        const int held = static_cast<int>(std::count(BoardPos.begin(), BoardPos.end(), code));
        size_t k = 0;
        for (auto& player : Players)
            for (Piece* p : player->MyPieces()) {
                if (p->State == PieceState::Home || p->Pos != code) continue;
                // k runs on across the players, so pieces of different owners on one cell take
                // successive offsets, and a stack larger than the table starts again at its first
                // entry.
                const Offset3& o = Defines::PieceMovePos[k++ % Defines::PieceMovePos.size()];
                p->ScaleAndMove(Vector3(o.x, o.y, o.z), held);
            }
    }
}

bool Ludo::OthersOnCell(const Piece& piece) const {
    return std::any_of(AllPieces.begin(), AllPieces.end(), [&piece](const Piece* p) { return p != &piece && p->Pos == piece.Pos; });
}

// Copies the live players and pieces into plain values for the rules, as AI::GetBestPiece needs
// them. Seats beyond MaxPlayers are left out, and slots without a piece keep their defaults.
Rules::RulesState Ludo::Snapshot() const {
    Rules::RulesState s;
    s.PlayerCount = static_cast<int>(std::min<size_t>(Players.size(), Rules::MaxPlayers));
    s.CurPlayerIndex = CurPlayerIndex;
    for (int i = 0; i < s.PlayerCount; ++i) {
        const LudoPlayer& p = *Players[static_cast<size_t>(i)];
        Rules::RulesPlayer& r = s.Players[static_cast<size_t>(i)];
        r.MyPosIndex = p.MyPosIndex;
        r.State = p.State;
        r.CurDice = p.curDice;
        r.Dice6Times = p.Dice6Times;
        r.IsRemoved = p.IsRemoved;
        // Winner keeps its default while no copied player is in state Win.
        if (p.State == GameState::Win) s.Winner = i;
        const std::vector<Piece*>& pieces = p.MyPieces();
        for (size_t k = 0; k < pieces.size() && k < r.Pieces.size(); ++k) {
            r.Pieces[k].Step = pieces[k]->Step;
            r.Pieces[k].Pos = pieces[k]->Pos;
        }
    }
    return s;
}

void Ludo::PlaySfx(std::string_view clipPath) {
    if (GameServices::Current().PlaySfx(clipPath)) return;
    Engine* e = GetEngine();
    if (!e) return;
    std::shared_ptr<const AudioClip> clip;
    auto it = std::find_if(clips_.begin(), clips_.end(), [&](const auto& c) { return c.first == clipPath; });
    if (it != clips_.end()) {
        clip = it->second;
    } else {
        clip = e->GetResources().LoadClip(clipPath);
        // A load that gave nothing is remembered too, so a missing clip is not looked for at each
        // play. The name is copied because the view may not outlive the call.
        clips_.emplace_back(std::string(clipPath), clip);
    }
    if (!clip) return;
    // One source is made on first use and then shared by all clips played here.
    if (!sfx_) sfx_ = e->GetAudio().CreateSource(false);
    sfx_->PlayOneShot(*clip);
}

}  // namespace ludo
