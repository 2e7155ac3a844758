/*
 * Drives one running game: it hands the turn from player to player, passes rolls and moves to the
 * current LudoPlayer, and keeps the pieces stacked and layered on the board. Offline, a tap or a
 * computer player's turn starts a roll; online, server pushes come in through InvokePush and act
 * on the same CurPlayerIndex. OnCreated supplies the board and the panels and, offline, goes
 * straight on to Init and StartGame. Init shares the player objects with Info, so a change through
 * either list shows in both.
 */
#include "game/Ludo.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <string>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "engine/Engine.h"
#include "engine/Node.h"
#include "foundation/log/Log.h"
#include "foundation/time/TimeSource.h"
#include "game/Board.h"
#include "game/CellLanes.h"
#include "game/LudoPlayer.h"
#include "game/LudoRes.h"
#include "game/Piece.h"
#include "game/PlayerUI.h"
#include "game/rules/Track.h"

namespace ludo {

GameInfoPtr Ludo::Info;

namespace {
// Null for a missing LudoRes as well as for an index outside 0..3, so callers test only the
// result.
PlayerUI* Panel(LudoRes* res, int index) {
    if (!res || index < 0 || index >= 4) return nullptr;
    return res->PlayerUIs[static_cast<size_t>(index)];
}

// InvokePush compares against the same names one by one; a push added here needs a branch there,
// and the other way round.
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
    // A newer game may already have registered itself; clearing the pointer regardless would take
    // it away from that one.
    if (instance_ == this) instance_ = nullptr;
}

void Ludo::OnDestroy() {
    if (instance_ == this) instance_ = nullptr;
}

// Throws on an index outside Players, which is why callers test IsValidPlayer first.
LudoPlayer& Ludo::CurPlayer() const { return *Players.at(static_cast<size_t>(CurPlayerIndex)); }

// Needs Info to be set; callers check it together with MyIndex.
LudoPlayer& Ludo::MyPlayer() const { return *Players.at(static_cast<size_t>(Info->MyIndex)); }

void Ludo::OnCreated(Board* board, LudoRes* res) {
    instance_ = this;
    LudoBoard = board;
    Res = res;
    // Offline the record is complete by now, so the game starts at once. Online only the two
    // pointers are kept here, and Init is a separate call.
    if (Info && !Info->IsOnline()) {
        Info->TempPlayers = Info->DeskPlayers;
        Init();
    }
}

// Info's players must be in place before this runs: the list is taken over here and the size of
// BoardPos follows from it. Offline it also starts the game, with the local player opening.
void Ludo::Init() {
    CheatTimes = 0;
    LastDice6 = false;
    UseCheat = false;
    IsGamePlaying = false;
    LastCheatIndex = -1;
    Players = Info ? Info->Players : std::vector<LudoPlayerPtr>{};
    if (LudoBoard) LudoBoard->Init();
    Dices = AIDices = Defines::NormalDices;
    IsHandsOfGodTip = true;
    for (auto& p : Players) p->Init();
    GameServices::Current().ResetChat();
    // Four slots a player, emptied after the players' own Init. Code 0 means no cell, and
    // SharedSquares passes over it.
    BoardPos.assign(Players.size() * 4, 0);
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
    UseHandsOfGodDice = -1;
    Result = GameResult::None;
    if (!IsValidPlayer(CurPlayerIndex)) {
        Log::Error("StartGame: no player " + std::to_string(CurPlayerIndex));
        return;
    }
    // OnClickDice turns down a roll in any other state, so this has to be set before a tap or the
    // roll below.
    CurPlayer().State = GameState::Start;
    IsHandsOfGodTip = true;
    if (PlayerUI* ui = Panel(Res, CurPlayerIndex)) ui->ShowTip(true);
    if (Res) Res->SetHomeAlpha(CurPlayer().ColorIndex, true);
    // Nobody taps for a computer player, so its roll starts here; -1 names no particular face.
    if (CurPlayer().IsRobot) CurPlayer().Dice(-1);
}

void Ludo::RestartGame() {
    IsGamePlaying = false;
    CurPlayerIndex = Info ? Info->MyIndex : 0;
    if (Res)
        for (PlayerUI* ui : Res->PlayerUIs)
            if (ui) ui->Restart();
    // Any player's home may be lit when the restart comes, so all four colours are cleared;
    // StartGame lights the opening player's again.
    if (Res)
        for (int c = 0; c < 4; ++c) Res->SetHomeAlpha(c, false);
    for (auto& p : Players) p->Reset();
    StartGame();
}

// Gives the local player the stored colour and the others the following ones in seat order. With
// four players, MyIndex 1 and colour 2, seat 1 gets 2, seat 2 gets 3, seat 3 wraps to 0 and seat 0
// gets 1.
void Ludo::SetPosAndColor() {
    if (!Info || Info->MyIndex < 0 || static_cast<size_t>(Info->MyIndex) >= Info->Players.size()) return;
    auto& list = Info->Players;
    const int n = static_cast<int>(list.size());
    int me = Info->MyIndex;
    int color = ((Info->MyColorIndex % 4) + 4) % 4;
    list[static_cast<size_t>(me)]->ColorIndex = color;
    // Two players sit opposite each other, so the other one is two colours on and not one.
    if (n == 2) {
        list[static_cast<size_t>((me + 1) % 2)]->ColorIndex = (color + 2) % 4;
        return;
    }
    int prev = color;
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
        // A player without a seat record leaves the panel as it stands.
        if (!desk) continue;
        if (PlayerUI* ui = Panel(Res, p->MyIndex)) ui->SetPlayerData(desk);
    }
}

// Offline, index is the panel that was tapped and is translated to the player it serves, so in
// pass-and-play the tap counts for whoever is on turn. Online it has to be the local player's own
// index, on the local player's turn.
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
            // Taken and cleared before the roll, so a chosen face serves for one roll only.
            int d = UseHandsOfGodDice;
            UseHandsOfGodDice = -1;
            CurPlayer().Dice(d);
        } else {
            CurPlayer().Dice(-1);
        }
        return;
    }
    if (GameServices::Current().IsLogin() && index == CurPlayerIndex && CurPlayerIndex == Info->MyIndex) CurPlayer().Dice(-1);
}

// Like OnClickDice, but with a face given by the caller. Offline, a face left by UseHandOfGod goes
// before the given one and is used up.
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
    if (UseHandsOfGodDice != -1) {
        int d = UseHandsOfGodDice;
        UseHandsOfGodDice = -1;
        CurPlayer().Dice(d);
    } else {
        CurPlayer().Dice(dice);
    }
}

int Ludo::Dice() {
    bool robot = IsValidPlayer(CurPlayerIndex) && CurPlayer().IsRobot;
    // Both sets are handed over because the choice between them depends on who rolls. ChooseCheat
    // replaces Dices alone, so a cheat leaves the computer players' set as it was.
    return Rules::ControllerDice(robot, Dices, AIDices, TimeSources::Random());
}

// Closes the current player's display, picks the next player still in the game and opens that
// turn. The tip and the home highlight must go while CurPlayerIndex still names the old player;
// afterwards they would be switched off on the wrong panel.
void Ludo::NextTurn() {
    if (!IsValidPlayer(CurPlayerIndex)) return;
    if (Log::Wants(Log::Level::Info)) Log::Info(std::to_string(CurPlayerIndex) + " 玩家走棋结束");
    if (PlayerUI* ui = Panel(Res, CurPlayerIndex)) ui->ShowTip(false);
    if (Res) Res->SetHomeAlpha(CurPlayer().ColorIndex, false);
    // The rule takes a plain span of flags, so they are copied out of the player objects, at most
    // MaxPlayers of them.
    bool removed[Rules::MaxPlayers] = {};
    const size_t players = std::min<size_t>(Players.size(), Rules::MaxPlayers);
    for (size_t i = 0; i < players; ++i) removed[i] = Players[i]->IsRemoved;
    int next = Rules::NextPlayerIndex(std::span<const bool>(removed, players), CurPlayerIndex);
    // CurPlayerIndex stays as it was, and no turn is opened.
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
    // Set before the roll or the tip, since both belong to a player who may roll now.
    CurPlayer().State = GameState::Start;
    // A computer player rolls at once, which hides the tip before any frame could show it.
    if (CurPlayer().IsRobot)
        CurPlayer().Dice(-1);
    else if (PlayerUI* ui = Panel(Res, CurPlayerIndex))
        ui->ShowTip(true);
}

// Listeners hear of the end first, in every mode. Online the result screen is left to OnFinish,
// which the server's push triggers; offline it opens here unless the tutorial is running.
void Ludo::GameOver(int winIndex) {
    EvtGameOver.Emit(winIndex);
    if (IsOnline()) {
        Result = GameResult::Mate;
        return;
    }
    GameServices& services = GameServices::Current();
    if (!services.IsGuiding()) services.ShowGameOver(winIndex);
}

// Brings a piece in front of its siblings and, where possible, notes it as the single piece out of
// place. LayerOnePiece can then put it back without sorting the whole board again.
void Ludo::RaisePiece(Piece& piece) {
    Layered& l = layered_;
    uint32_t bit = 0;
    // Tested before the move below, which may change the epoch itself. A different epoch means the
    // order was changed elsewhere since the last pass, so the remembered layout no longer holds
    // and bit stays 0.
    if (l.epoch == Node::OrderEpoch()) {
        // Pieces are listed by seat and number, as BoardIndex counts them.
        const size_t slot = static_cast<size_t>(piece.BoardIndex());
        // The slot worked out from the piece is a first guess; if another piece stands there, the
        // list is searched.
        if (slot < l.count && l.pieces[slot] == &piece)
            bit = 1u << slot;
        else
            for (size_t i = 0; i < l.count; ++i)
                if (l.pieces[i] == &piece) bit = 1u << i;
    }
    piece.GetNode()->SetAsLastSibling();
    // Raising the same piece again is fine. A second raised piece would make two out of place,
    // more than the short repair can handle, so the layout is forgotten and the next
    // SetAllPieceLayer sorts in full.
    if (bit && (!l.raised || l.raised == bit)) {
        l.epoch = Node::OrderEpoch();
        l.raised = bit;
    } else {
        l.epoch = Layered::kNone;
    }
}

// The short way for SetAllPieceLayer: when at most one piece is out of place since the last pass,
// only that one is moved. Returns false when the full pass is needed, and has then moved nothing.
bool Ludo::LayerOnePiece() {
    Layered& l = layered_;
    const size_t count = AllPieces.size();
    // The remembered layout is usable only if no sibling order changed meanwhile and the very same
    // pieces are listed in the same order.
    if (l.epoch != Node::OrderEpoch() || count != l.count ||
        !std::equal(AllPieces.begin(), AllPieces.end(), l.pieces.begin()))
        return false;
    // The one piece that may stand out of place: the raised one, or one whose row changed.
    CellLanes rows;
    if (!rows.Load(count, [this](size_t i) { return AllPieces[i]->Pos >> 4; })) return false;
    const uint32_t moved = l.raised | rows.Differing(l.rows);
    // Clearing the lowest bit leaves something only when two or more are set: 0110 & 0101 = 0100
    // is refused, 0100 & 0011 = 0 goes on.
    if ((moved & (moved - 1)) != 0) return false;
    l.rows = rows;
    if (moved) {
        const size_t m = static_cast<size_t>(std::countr_zero(moved));
        const int parent = l.parentOf.Code(m);
        if (parent != Layered::kNoParent) {
            // The others stand as the full pass left them, so this one goes below those of its
            // parent that the pass puts first: a later row, or the same row and a later piece.
            const int row = rows.Code(m);
            // Example with one parent and rows 3, 7, 5, 5, where piece 2 moved: Above(5) gives
            // piece 1, and Holding(5) gives pieces 2 and 3, of which the mask ~7 keeps piece 3.
            // Two pieces come first, so piece 2 goes to place 2, just where the full pass would
            // put it.
            const uint32_t later = rows.Above(row) | (rows.Holding(row) & ~((2u << m) - 1));
            const int at = CellLanes::Count(l.parentOf.Holding(parent) & later);
            Node* n = l.pieces[m]->GetNode();
            if (l.parents[m]->Child(static_cast<size_t>(at)) != n) n->SetSiblingIndex(at);
        }
    }
    // Read after the move, so that the change made here is not taken for someone else's next time.
    l.epoch = Node::OrderEpoch();
    l.raised = 0;
    return true;
}

// Orders the pieces by board row, later rows first among their parent's children, and remembers
// the result for LayerOnePiece. Pieces of one row keep a fixed order between them, so a stack does
// not flicker from pass to pass.
void Ludo::SetAllPieceLayer() {
    if (LayerOnePiece()) return;
    // Stable by row: a counting sort over the sixteen rows of the board.
    constexpr int kRows = 16;
    constexpr size_t kMaxPieces = 16;
    const size_t count = AllPieces.size();
    uint8_t rows[kMaxPieces];
    // One entry longer than there are rows: each row is counted one place up, so that the running
    // sums below turn the counts into starting places.
    uint8_t starts[kRows + 1] = {};
    bool onBoard = count <= kMaxPieces;
    if (onBoard) {
        unsigned anyRow = 0;  // a row off the grid (negative ones too) sets a bit above the low four
        for (size_t i = 0; i < count; ++i) {
            // The placing below waits on each piece's node; ask for them all now.
            __builtin_prefetch(AllPieces[i]->GetNode());
            const unsigned row = static_cast<unsigned>(AllPieces[i]->Pos >> 4);
            anyRow |= row;
            // The mask keeps the index below inside the table even for a row off the grid; anyRow
            // then discards the whole count.
            rows[i] = static_cast<uint8_t>(row & (kRows - 1));
            ++starts[rows[i] + 1];
        }
        onBoard = anyRow < kRows;
    }
    std::vector<Piece*>& order = layerOrder_;
    order.resize(count);
    if (onBoard) {
        // For rows 3, 7, 5, 5 the sums give row 3 the start 0, row 5 the start 1 and row 7 the
        // start 3. Each piece then takes its row's start and moves it on by one, so the two pieces
        // of row 5 land at 1 and 2 in list order.
        for (int r = 0; r < kRows; ++r) starts[r + 1] = static_cast<uint8_t>(starts[r + 1] + starts[r]);
        for (size_t i = 0; i < count; ++i) order[starts[rows[i]]++] = AllPieces[i];
    } else {
        // A code off the grid (never on a real board): an insertion sort keeps the same order.
        order.assign(AllPieces.begin(), AllPieces.end());
        for (size_t i = 1; i < order.size(); ++i) {
            Piece* p = order[i];
            size_t j = i;
            // Strictly greater: with >= pieces of the same row would change places.
            for (; j > 0 && (order[j - 1]->Pos >> 4) > (p->Pos >> 4); --j) order[j] = order[j - 1];
            order[j] = p;
        }
    }
    // Moving each piece to the front in this order leaves every parent's pieces first among its
    // children in reverse order, the other children after them as they were. Placing them there
    // directly gives the same arrangement with fewer moves: walking the order backwards, each
    // parent's pieces take its places 0, 1, 2... (parents share no children, so the parents may
    // take turns, and do at every change between the board and a base: their places are kept in
    // a table rather than behind a guess of which parent comes next).
    layerPlaces_.Reset();
    for (size_t i = order.size(); i-- > 0;) {
        Node* n = order[i]->GetNode();
        Node* parent = n->Parent();
        if (!parent) continue;
        const int at = layerPlaces_.Next(parent);
        // A piece already at its place is left alone, which spares the move and its effect on the
        // sibling order.
        if (parent->Child(static_cast<size_t>(at)) != n) n->SetSiblingIndex(at);
    }
    Layered& l = layered_;
    l.raised = 0;
    // The lanes hold sixteen pieces with codes of one byte, so such a board cannot be remembered
    // and is sorted in full each time.
    if (!onBoard) {
        l.epoch = Layered::kNone;
        return;
    }
    l.count = count;
    for (size_t i = 0; i < count; ++i) {
        l.pieces[i] = AllPieces[i];
        l.parents[i] = AllPieces[i]->GetNode()->Parent();
    }
    l.rows.Load(count, [&rows](size_t i) { return rows[i]; });
    // A parent's number is the first slot that has it: parents A, B, A become 0, 1, 0. The search
    // always ends, at the latest at slot i itself.
    l.parentOf.Load(count, [&l](size_t i) {
        if (!l.parents[i]) return int{Layered::kNoParent};
        size_t first = 0;
        while (l.parents[first] != l.parents[i]) ++first;
        return static_cast<int>(first);
    });
    l.epoch = Node::OrderEpoch();
}

// Linear probing from the parent's home slot: returns the slot that holds it or the first empty
// one where it may go, and kSize when the table is full without it.
size_t Ludo::LayerPlaces::Find(Node* parent) const {
    size_t h = Home(parent);
    for (size_t probes = 0; probes < kSize; ++probes, h = (h + 1) % kSize)
        if (parents_[h] == parent || !parents_[h]) return h;
    return kSize;
}

// Enters a parent in the table if need be, and returns the place its next piece takes, counting up
// from 0.
int Ludo::LayerPlaces::NextNew(Node* parent) {
    size_t h = Find(parent);
    if (h == kSize) {
        // Full of parents of earlier games: keep only those of this pass (at most one per piece).
        const auto parents = parents_;
        // The table is built anew because emptying single slots would break the probe chains of
        // parents that had been pushed past them.
        const auto next = next_;
        parents_.fill(nullptr);
        next_.fill(0);
        for (size_t i = 0; i < kSize; ++i)
            if (next[i] != 0) {
                const size_t at = Find(parents[i]);
                parents_[at] = parents[i];
                next_[at] = next[i];
            }
        h = Find(parent);
    }
    parents_[h] = parent;
    return next_[h]++;
}

// Takes a player off the board without passing the turn on; NextTurn hands the IsRemoved flags to
// the rule that picks the next player. A second call for the same player does nothing.
void Ludo::RemoveLocalPlayer(int index) {
    if (!IsValidPlayer(index)) return;
    LudoPlayer& player = *Players[static_cast<size_t>(index)];
    if (player.IsRemoved) return;
    // Panel i is player i's wherever it stands.
    if (PlayerUI* ui = Panel(Res, player.MyIndex)) ui->LocalRemove();
    player.IsRemoved = true;
    for (Piece* p : player.MyPieces()) {
        p->ResetToHome(false, false);
        p->StopAnimations();
        p->GetNode()->SetActive(false);
    }
    // Only an open turn is closed. A Win has to stay, since Snapshot finds the winner by it.
    if (player.State == GameState::Start || player.State == GameState::MyTurn) player.State = GameState::End;
}

void Ludo::RemoveOnlinePlayer(int index) {
    if (!IsValidPlayer(index) || !Info) return;
    LudoPlayer& player = *Players[static_cast<size_t>(index)];
    if (player.IsRemoved) return;
    // Stays empty when there is no seat record, and the tip is then shown without a name.
    std::string name;
    if (static_cast<size_t>(index) < Info->DeskPlayers.size() && Info->DeskPlayers[static_cast<size_t>(index)])
        name = Info->DeskPlayers[static_cast<size_t>(index)]->Name;
    GameServices& services = GameServices::Current();
    services.ShowTip(services.Localize("PLAYER_LEAVE", name));
    if (PlayerUI* ui = Panel(Res, player.MyIndex)) ui->LocalRemove();
    if (PlayerUI* ui = Panel(Res, player.MyPosIndex))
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
    // Sent only if the server is really playing, and without waiting for an outcome: the marker
    // and the flag below are cleared at once in either case.
    if (Info->IsRobotPlaying) GameServices::Current().Req("Game.StopRobot", JObject::New(), true, nullptr, false);
    if (IsValidPlayer(Info->MyIndex))
        if (PlayerUI* ui = Panel(Res, MyPlayer().MyPosIndex))
            if (ui->goBot) ui->goBot->SetActive(false);
    Info->IsRobotPlaying = false;
}

// Puts the pieces where the server's step list has them, four entries a player: entry 6 is piece 6
// % 4 = 2 of player 6 / 4 = 1. Surplus entries and steps off the track are logged and skipped, and
// the rest are still placed.
void Ludo::BoardFromSteps(const std::vector<int>& mvList) {
    const size_t n = std::min(mvList.size(), Players.size() * 4);
    if (mvList.size() > n) Log::Error("BoardFromSteps: " + std::to_string(mvList.size()) + " steps for " + std::to_string(n) + " pieces");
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
        // A move still running could carry the piece on after it has been placed, so it is stopped
        // first.
        piece->StopAnimations();
        piece->ResetPulse();
        piece->MoveToStepNoTween(step);
        // Before the current player's roll no piece may be on offer. Otherwise each piece is
        // judged by its own player's last roll.
        if (curStart) {
            piece->WaitForChoose(false);
        } else {
            piece->UpdateState(owner.CurDice());
        }
    }
}

// Any other code leaves the player's state as it was.
void Ludo::ApplyDeskState(LudoPlayer& player, int serverState) {
    switch (serverState) {
        case 1: player.State = GameState::End; break;
        case 2: player.State = GameState::Start; break;
        case 3: player.State = GameState::MyTurn; break;
        default: break;
    }
}

// Brings the game in line with a desk record from the server: the old turn is closed, the new
// player, state, timer and pieces are set, and then the turn goes on from there. An unknown player
// on turn is refused before anything is changed.
void Ludo::OnResume(const DeskInfo& deskInfo, bool fromRestart) {
    Log::Info("OnResume Start ===============>");
    if (!IsValidPlayer(deskInfo.nowIndex)) {
        Log::Error("OnResume: no player " + std::to_string(deskInfo.nowIndex));
        return;
    }
    // The turn went on to another player meanwhile, so what shows the old one as being on turn is
    // taken back while CurPlayerIndex still names that player.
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
    // Has to come before BoardFromSteps, which reads this state to decide whether pieces may be on
    // offer.
    if (desk) ApplyDeskState(CurPlayer(), desk->State);
    if (PlayerUI* ui = Panel(Res, CurPlayerIndex)) {
        ui->StartTimer();
        ui->AysncTimer(desk ? desk->StepUsed : 0);
    }
    if (deskInfo.mvList) BoardFromSteps(*deskInfo.mvList);
    // Another player's turn goes on through pushes; only the local player's, or any after a
    // restart, is picked up here.
    if ((Info && CurPlayerIndex == Info->MyIndex) || fromRestart) {
        LudoPlayer& cur = CurPlayer();
        if (cur.State == GameState::Start) {
            if (PlayerUI* ui = Panel(Res, CurPlayerIndex)) ui->ShowTip(true);
        } else if (cur.State == GameState::MyTurn) {
            // The roll was made before the break, so it comes from the record. The pieces are
            // updated with it before OnDiceDone carries the turn on.
            cur.curDice = desk ? desk->NowDice : 0;
            for (Piece* p : cur.MyPieces()) p->UpdateState(cur.curDice);
            cur.OnDiceDone();
        }
    }
    Log::Info("On Resume Done <=================");
}

// Open only on the local player's own turn in an online game, before the roll; the rules then
// decide by the number of cheats used and the diamonds held.
bool Ludo::CanChooseCheat() const {
    if (!IsOnline() || !IsValidPlayer(CurPlayerIndex) || CurPlayerIndex != Info->MyIndex) return false;
    if (CurPlayer().State != GameState::Start) return false;
    return Rules::CanChooseCheat(CheatTimes, GameServices::Current().Diamond());
}

void Ludo::ChooseCheat(int k) {
    // Choosing the same cheat again switches it off, as does an index outside 0..3. This needs no
    // permission, so a cheat can be dropped at any time.
    if (k == LastCheatIndex || k < 0 || k > 3) {
        ClearCheat();
        return;
    }
    // When refused, an earlier choice remains in force.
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

// The face is not passed on directly: it waits in UseHandsOfGodDice, where OnClickDice finds it
// and rolls it as if the dice had been tapped. The use is already counted by then.
bool Ludo::UseHandOfGod(int value) {
    if (!CanUseHandOfGod() || !Rules::IsValidDice(value)) return false;
    HandOfGodTimes -= 1;
    UseHandsOfGodDice = value;
    OnClickDice(Info->MyIndex);
    return true;
}

// ---------------------------------------------------------------- pushes

namespace {
// Returns 0 for a value that is no die face, so the callers can test for it and drop the push.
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
    CurPlayer().Dice(dice);
}

void Ludo::OnRobotDice(const GameReq& req) {
    int dice = ReadDice(req);
    if (dice == 0 || !IsValidPlayer(CurPlayerIndex)) return;
    CurPlayer().RobotDice(dice);
}

namespace {
// Reads a move push; null when it does not name a piece of the current player.
Piece* MovedPiece(Ludo& ludo, const GameReq& req, int* sq) {
    // All three are read before any check, so an incomplete push raises even if the move would
    // have been refused.
    int index = req.Param["index"]->AsInt();
    int piece = req.Param["piece"]->AsInt();
    *sq = req.Param["sq"]->AsInt();
    // Server and game must agree on who is on turn; otherwise the piece number would be applied to
    // another player's pieces.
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

// Starts the player's timer and opens the turn, without touching CurPlayerIndex, which NextTurn
// moves on. If the state is already Start, the tip is not raised a second time.
void Ludo::OnTurnStart(const GameReq& req) {
    int index = req.Param["index"]->AsInt();
    if (!IsGamePlaying) return;
    if (!IsValidPlayer(index)) {
        Log::Error("OnTurnStart: no player " + std::to_string(index));
        return;
    }
    if (PlayerUI* ui = Panel(Res, index)) ui->StartTimer();
    LudoPlayer& p = *Players[static_cast<size_t>(index)];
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
    // Closed before NextTurn, which changes CurPlayerIndex and with it the player meant here.
    CurPlayer().State = GameState::End;
    NextTurn();
}

void Ludo::OnFinish(const GameReq& req) {
    int winner = req.Param["winner"]->AsInt();
    Log::Info("On Game Over");
    if (!Info) return;
    if (winner == Info->MyIndex) {
        // The winner gets everyone's stake: a bet of 100 among four players adds 400. Players who
        // left still count, as they stay in the list, and the product is taken in 64 bits so that
        // large bets do not overflow.
        int64_t count = static_cast<int64_t>(Players.size());
        GameServices::Current().AddCoin(static_cast<int64_t>(Info->MyBet) * count);
    }
    GameServices::Current().ShowGameOver(winner);
}

std::span<const std::string_view> Ludo::PushMethods() { return kPushMethods; }

// Returns false for a name it does not know, without reading the parameters.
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

Ludo::SquareList Ludo::SharedSquares() const {
    // Lists each cell held by two or more slots of BoardPos once, in the order of first
    // appearance. Three ways give the same list: byte lanes, a table of counts, and plain
    // comparison for codes off the grid.
    SquareList shared;
    CellLanes slots;
    if (slots.Load(BoardPos.size(), [this](size_t i) { return BoardPos[i]; })) {
        // A code (not 0) is listed at the slot where it first appears, when another slot holds it too.
        const CellLanes::Repeats repeats = slots.Repeated();
        // For slots 0, 34, 50, 34 the first 34 repeats later and the second repeats earlier, so
        // only slot 1 remains and 34 is listed once. Each round drops the lowest bit.
        for (uint32_t listed = repeats.later & ~repeats.earlier; listed != 0; listed &= listed - 1)
            shared.Add(BoardPos[static_cast<size_t>(std::countr_zero(listed))]);
        return shared;
    }
    // Codes are cells of the 16 x 16 grid: counted in a table of bytes (a board has far fewer than
    // 256 slots), listed in the order they first appear.
    uint8_t seen[256] = {};
    // With more slots than this a count held in one byte could wrap round to 0.
    bool inGrid = BoardPos.size() <= 255;
    for (int v : BoardPos) {
        if (v < 0 || v > 255) {
            inGrid = false;
            break;
        }
        ++seen[v];
    }
    if (inGrid) {
        for (int v : BoardPos)
            if (v != 0 && seen[v] >= 2) {
                shared.Add(v);
                // Emptied so that the next slot with this code does not list it again.
                seen[v] = 0;
            }
        return shared;
    }
    for (size_t i = 0; i < BoardPos.size(); ++i) {
        int v = BoardPos[i];
        if (v == 0 || shared.Contains(v)) continue;
        for (size_t j = i + 1; j < BoardPos.size(); ++j)
            if (BoardPos[j] == v) {
                shared.Add(v);
                break;
            }
    }
    return shared;
}

// Spreads the pieces of each shared cell so that they can be told apart. The codes are those of
// SharedSquares, and each piece gets an offset by its turn in the stack together with the number
// of slots on the cell.
void Ludo::LayoutStacks(const SquareList& shared) {
    if (shared.size() == 0) return;
    const int* codes = shared.begin();
    const size_t n = shared.size();
    // Each code's stack in list order, its pieces in player order.
    Piece* pieces[CellLanes::kLanes];
    size_t count = 0;
    uint32_t offBase = 0;  // pieces not in their base
    bool fits = true;
    for (auto& player : Players)
        for (Piece* p : player->MyPieces()) {
            if (count == CellLanes::kLanes) {
                fits = false;
                break;
            }
            // A piece still at home takes no part, even if its Pos should equal a listed code.
            offBase |= static_cast<uint32_t>(p->State != PieceState::Home) << count;
            pieces[count++] = p;
        }
    CellLanes slots, cells;
    if (fits && slots.Load(BoardPos.size(), [this](size_t i) { return BoardPos[i]; }) &&
        cells.Load(count, [&pieces](size_t i) { return pieces[i]->Pos; })) {
        for (size_t i = 0; i < n; ++i) {
            const int held = CellLanes::Count(slots.Holding(codes[i]));
            unsigned k = 0;
            // Takes the pieces from the lowest bit up, which is player order. There are four
            // offsets, so a fifth piece gets the first one again.
            for (uint32_t m = cells.Holding(codes[i]) & offBase; m != 0; m &= m - 1, ++k) {
                const Offset3& o = Defines::PieceMovePos[k % 4u];
                pieces[std::countr_zero(m)]->ScaleAndMove(Vector3(o.x, o.y, o.z), held);
            }
        }
        return;
    }
    // More than sixteen slots or pieces, or codes off the grid (never a real board): stacks are
    // gathered by comparing every code.
    std::array<int, 8> counts{};
    std::array<std::array<Piece*, 16>, 8> stacks;
    std::array<uint8_t, 8> sizes{};
    auto stackOf = [codes, n](int pos) -> size_t {
        size_t at = n;  // n when pos is in no stack
        // The codes are distinct, so at most one matches and running on to the end does no harm.
        for (size_t i = 0; i < n; ++i) at = codes[i] == pos ? i : at;
        return at;
    };
    for (int v : BoardPos)
        for (size_t i = 0; i < n; ++i) counts[i] += codes[i] == v;
    for (auto& player : Players)
        for (Piece* p : player->MyPieces()) {
            if (p->State == PieceState::Home) continue;
            // Only the first sizes[i] entries of a stack are ever filled and read; a piece beyond
            // sixteen is left where it is.
            if (size_t i = stackOf(p->Pos); i < n && sizes[i] < 16) stacks[i][sizes[i]++] = p;
        }
    for (size_t i = 0; i < n; ++i)
        for (uint8_t k = 0; k < sizes[i]; ++k) {
            const Offset3& o = Defines::PieceMovePos[k % 4u];
            stacks[i][k]->ScaleAndMove(Vector3(o.x, o.y, o.z), counts[i]);
        }
}

bool Ludo::OthersOnCell(const Piece& piece) const {
    // Counted without a branch per piece, whose outcome would follow the dice.
    int others = 0;
    for (const Piece* p : AllPieces) others += (p != &piece) & (p->Pos == piece.Pos);
    return others > 0;
}

// Copies the state into plain values, so that the rules can work on it without touching nodes or
// the running game. Later changes here do not reach the copy.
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
        if (p.State == GameState::Win) s.Winner = i;
        const std::vector<Piece*>& pieces = p.MyPieces();
#if defined(__SSE2__)
        // The rules read the pieces two at a time in 16-byte loads, at once: stored the same way,
        // each load is served from its store instead of waiting for four smaller ones to land.
        if (pieces.size() >= 4 && r.Pieces.size() == 4) {
            static_assert(sizeof(Rules::RulesPiece) == 2 * sizeof(int));
            auto* out = reinterpret_cast<__m128i*>(r.Pieces.data());
            // The arguments run from the highest lane to the lowest, so piece 0's Step lands first
            // in memory and its Pos after it, as the fields of RulesPiece are set below.
            _mm_storeu_si128(out, _mm_set_epi32(pieces[1]->Pos, pieces[1]->Step, pieces[0]->Pos, pieces[0]->Step));
            _mm_storeu_si128(out + 1, _mm_set_epi32(pieces[3]->Pos, pieces[3]->Step, pieces[2]->Pos, pieces[2]->Step));
            continue;
        }
#endif
        // The plain form copies only as many pieces as both sides have.
        for (size_t k = 0; k < pieces.size() && k < r.Pieces.size(); ++k) {
            r.Pieces[k].Step = pieces[k]->Step;
            r.Pieces[k].Pos = pieces[k]->Pos;
        }
    }
    return s;
}

// Offers the sound to the services first and plays it here only if they do not take it. Without an
// engine nothing is heard.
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
        // A clip that failed to load is stored too, so it is not looked for again at each play.
        // The path is copied because the view may not outlive the call.
        clips_.emplace_back(std::string(clipPath), clip);
    }
    if (!clip) return;
    // Made at the first sound and kept for all later ones.
    if (!sfx_) sfx_ = e->GetAudio().CreateSource(false);
    sfx_->PlayOneShot(*clip);
}

}  // namespace ludo
