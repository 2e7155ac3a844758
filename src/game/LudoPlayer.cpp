/*
 * Runs one player's turn, from the roll to the hand-over. A roll stores the face in curDice,
 * updates each piece's state from it and starts the die animation, whose end calls OnDiceDone.
 * That step passes, offers the pieces in state Wait or plays one itself, and OnPlayDone then
 * settles a win, captures and who rolls next. Online, the local player's own roll first waits for
 * the server's answer, and this code leaves the change of turn to the server. State, curDice and
 * canMove carry the turn between these steps, so they must be set before the animation starts or a
 * move is settled.
 */
#include "game/LudoPlayer.h"

#include <string>

#include "engine/Engine.h"
#include "engine/Node.h"
#include "foundation/log/Log.h"
#include "game/Ludo.h"
#include "game/LudoRes.h"
#include "game/Piece.h"
#include "game/PlayerUI.h"
#include "game/ScreenBuilder.h"
#include "game/rules/Defines.h"

namespace ludo {

namespace {
// Gives null without a game, without resources or for an index outside 0 to 3, so callers test the
// result and the turn goes on without a panel.
PlayerUI* Panel(const Ludo* game, int index) {
    if (!game || !game->Res || index < 0 || index >= 4) return nullptr;
    return game->Res->PlayerUIs[static_cast<size_t>(index)];
}
}  // namespace

LudoPlayer::LudoPlayer(int index, int colorIndex, bool isRobot, GameState state)
    : ColorIndex(colorIndex), IsRobot(isRobot), MyIndex(index), State(state) {}

LudoPlayer::~LudoPlayer() = default;

// Without resources this returns early and leaves the player with no pieces, a case the later
// checks on myPieces have to allow for.
void LudoPlayer::Init(Ludo& game) {
    game_ = &game;
    myPieces.clear();
    IsRemoved = false;
    Dice6Times = 0;
    Ludo* ludo = game_;
    if (!ludo->Res) return;
    LudoRes& res = *ludo->Res;
    Node* base = MyIndex >= 0 && MyIndex < 4 ? res.Players[static_cast<size_t>(MyIndex)] : nullptr;
    if (base) base->SetActive(true);
    if (PlayerUI* ui = Panel(ludo, MyIndex)) ui->SetLocalData(MyIndex);
    const std::vector<Node*>& spots = res.GetPieces(MyPosIndex);
    for (int k = 0; k < Rules::PiecesPerPlayer; ++k) {
        Piece* piece = ScreenBuilder::SpawnPiece(base);
        if (!piece) continue;
        if (static_cast<size_t>(k) < spots.size() && spots[static_cast<size_t>(k)]) {
            piece->GetNode()->SetPosition(spots[static_cast<size_t>(k)]->Position());
            // The lift of 20 is added to the local position that results from placing the piece on
            // its spot, so it must come second. A piece without a spot stays where it was spawned.
            piece->GetNode()->SetLocalPosition(piece->GetNode()->LocalPosition() + Vector3(0, 20, 0));
        }
        piece->Init(k, this, 0, -1, PieceState::Home);
        ludo->AllPieces.push_back(piece);
        myPieces.push_back(piece);
    }
    myRoads.assign(Defines::RoadsSq.begin(), Defines::RoadsSq.end());
    curDice = 0;
    otherPieces.clear();
    if (IsRobot) AI = std::make_unique<ludo::AI>(*this);
}

void LudoPlayer::Reset() {
    // An answer still on its way from before the reset is dropped by OnServerFace while this is
    // false.
    awaitingFace_ = false;
    for (Piece* p : myPieces) p->Restart();
    if (PlayerUI* ui = Panel(game_, MyIndex)) {
        ui->ShowTip(false);
        ui->StopTimer();
    }
    State = GameState::NotStart;
    curDice = 0;
    myRoads.assign(Defines::RoadsSq.begin(), Defines::RoadsSq.end());
    otherPieces.clear();
    IsRemoved = false;
    Dice6Times = 0;
}

// Without a panel OnDiceDone runs inside this call, so curDice and the piece states must be final
// before it.
void LudoPlayer::StartDieAnimation() {
    PlayerUI* ui = Panel(game_, MyIndex);
    if (!ui) {
        OnDiceDone();
        return;
    }
    ui->StartDice(curDice, [this] { OnDiceDone(); });
}

// A dice of -1 means that Ludo::Dice draws the face. The local player online goes through
// RollOnline on their turn; everyone else plays the face at once.
void LudoPlayer::Dice(int dice) {
    Ludo* ludo = game_;
    if (!ludo) return;
    if (ludo->IsOnline() && MyIndex == ludo->MyIndex() && ludo->CurPlayerIndex == MyIndex) {
        if (awaitingFace_) return;
        // The server may grant the next roll before the last move has landed here; a roll now
        // would offer the pieces as they stood before it.
        for (Piece* p : myPieces)
            if (p->IsMoving()) return;
        RollOnline(dice == -1 ? ludo->Dice() : dice);
        return;
    }
    State = GameState::MyTurn;
    if (PlayerUI* ui = Panel(ludo, ludo->CurPlayerIndex)) ui->ShowTip(false);
    if (dice == -1) dice = ludo->Dice();
    curDice = dice;
    if (Log::Wants(Log::Level::Info)) Log::Info(std::to_string(MyIndex) + " 号玩家掷骰子：" + std::to_string(dice));
    ludo->EvtDice.Emit(MyIndex, dice);
    for (Piece* p : myPieces) p->UpdateState(curDice);
    StartDieAnimation();
}

void LudoPlayer::RollOnline(int guess) {
    Ludo* ludo = game_;
    State = GameState::MyTurn;
    // Set before the request goes out, since OnServerFace ignores an answer nobody waits for. It
    // also makes Dice refuse a second roll meanwhile.
    awaitingFace_ = true;
    guessedFace_ = guess;
    if (PlayerUI* ui = Panel(ludo, MyIndex)) {
        ui->ShowTip(false);
        ui->StartTumble();
    }
    JObjectPtr param = JObject::New();
    // The server draws the face; the guess only keeps the message as the protocol has it.
    param->Add("dice", guess);
    param->Add("useCheat", ludo->UseCheat);
    // The index is sent only from 0 to 3; with -1, no choice, the message carries useCheat alone.
    if (ludo->UseCheat && ludo->LastCheatIndex >= 0 && ludo->LastCheatIndex <= 3) param->Add("cheat", ludo->LastCheatIndex);
    GameServices::Current().Req("Game.Dice", param, false, [](const GameResp& resp) {
        // Whichever game is open when the answer comes; this player may have gone with its own.
        Ludo* l = Ludo::Ins();
        if (!l || !l->IsValidPlayer(l->MyIndex())) return;
        l->MyPlayer().OnServerFace(resp);
    }, false);
    if (ludo->Res) ludo->Res->SetCheatShow(false);
}

void LudoPlayer::OnServerFace(const GameResp& resp) {
    Ludo* ludo = game_;
    if (!ludo || !awaitingFace_) return;
    awaitingFace_ = false;
    PlayerUI* ui = Panel(ludo, MyIndex);
    if (!resp.Success) {
        if (ui) ui->StopTumble();
        // The turn may have ended meanwhile (its push then came first); otherwise roll again.
        if (State == GameState::MyTurn && ludo->CurPlayerIndex == MyIndex) {
            // Back to Start, with the cheat choice untouched, since only a successful answer
            // clears it below.
            State = GameState::Start;
            if (ui) ui->ShowTip(true);
        }
        return;
    }
    GameServices& services = GameServices::Current();
    if (ludo->UseCheat) {
        ludo->CheatTimes += 1;
        services.RefreshCheat();
    }
    // Cleared only after the test above has counted the use, so one choice covers one accepted
    // roll.
    ludo->UseCheat = false;
    ludo->LastCheatIndex = -1;
    ludo->Dices = Defines::NormalDices;
    // A result that cannot be read as a number is logged and the roll still goes on; a missing one
    // counts as 0.
    try {
        services.SetDiamond(resp.Ret ? resp.Ret->AsInt() : 0);
    } catch (const JsonException& e) {
        Log::Error(std::string("Game.Dice: ") + e.what());
    }
    services.RefreshDiamond();

    // The local guess holds unless the server names a valid face: with a guess of 4 and a told 6,
    // 6 is played, while a value IsValidDice rejects leaves 4.
    int face = guessedFace_;
    if (resp.Extra && resp.Extra->ContainsKey("dice")) {
        const int told = (*resp.Extra)["dice"]->OptInt(0);
        if (Rules::IsValidDice(told)) {
            face = told;
            ludo->EvtServerRoll.Emit(MyIndex, resp.Extra);
        } else {
            Log::Error("Game.Dice: the server's face " + (*resp.Extra)["dice"]->ToString() + " is not a die face");
        }
    } else {
        Log::Error("Game.Dice: the answer names no face; the local draw stands");
    }
    // Checked after the cheat and diamond updates, which therefore apply even to a roll that is no
    // longer played.
    if (State != GameState::MyTurn || ludo->CurPlayerIndex != MyIndex) {
        // The turn ended while the answer was on its way (a time-out): nothing to play.
        if (ui) ui->StopTumble();
        return;
    }
    curDice = face;
    if (Log::Wants(Log::Level::Info)) Log::Info(std::to_string(MyIndex) + " 号玩家掷骰子：" + std::to_string(face));
    ludo->EvtDice.Emit(MyIndex, face);
    for (Piece* p : myPieces) p->UpdateState(curDice);
    if (!ui) {
        OnDiceDone();
        return;
    }
    ui->SettleDice(curDice, [this] { OnDiceDone(); });
}

// Takes the face as given, with no draw and no request, even for the local player online.
void LudoPlayer::RobotDice(int dice) {
    Ludo* ludo = game_;
    if (!ludo) return;
    curDice = dice;
    State = GameState::MyTurn;
    if (PlayerUI* ui = Panel(ludo, ludo->CurPlayerIndex)) ui->ShowTip(false);
    if (ludo->Res) ludo->Res->SetCheatShow(false);
    ludo->EvtDice.Emit(MyIndex, dice);
    for (Piece* p : myPieces) p->UpdateState(dice);
    StartDieAnimation();
}

void LudoPlayer::TakeBackOffers() {
    for (Piece* p : myPieces)
        if (p->State == PieceState::Wait) p->SetStateBack();
}

void LudoPlayer::OnDiceDone() {
    Ludo* ludo = game_;
    if (!ludo) return;
    if (curDice == 6) {
        Dice6Times += 1;
        // Three sixes take the count to 1, 2 and 3. The third ends the turn: offline the next
        // player follows at once, online nothing more happens here.
        if (Dice6Times == 3) {
            Dice6Times = 0;
            // The third six is not played: the pieces it offered must not stay offered.
            TakeBackOffers();
            if (ludo->IsOnline()) return;
            State = GameState::End;
            ludo->NextTurn();
            return;
        }
    } else {
        // Any face but a six passes when all pieces are home. canMove may still be from an earlier
        // roll, but OnPlayDone reads it only with a six.
        if (IsAllPieceInHome()) {
            OnPlayDone(-1);
            return;
        }
        Dice6Times = 0;
    }
    canMove = false;
    for (Piece* p : myPieces) canMove = canMove || p->State == PieceState::Wait;
    if (!canMove) {
        OnPlayDone(-1);
        return;
    }
    Piece* pick = nullptr;
    // While the server plays for the local player nothing is picked here. Otherwise a sole movable
    // piece goes first, and a computer player's AI chooses among several.
    if (!ludo->IsRobotPlaying()) {
        pick = AutoMovePiece();
        if (!pick && IsRobot && AI) pick = AI->GetBestPiece(curDice);
    }
    // A piece played at once takes the offers back before any frame could show them.
    if (!pick || !pick->CanPlayNow())
        for (Piece* p : myPieces)
            if (p->State == PieceState::Wait) p->WaitForChoose(true);
    if (pick) pick->OnPointClick(nullptr);
}

// Returns the one piece in state Wait, or null for none or several: one waiting and three at home
// gives that one, two waiting gives null. Online it works only on the local player's turn, and two
// guide steps leave the choice open.
Piece* LudoPlayer::AutoMovePiece() const {
    const Ludo* ludo = game_;
    if (!ludo) return nullptr;
    if (ludo->IsOnline() && ludo->CurPlayerIndex != ludo->MyIndex()) return nullptr;
    GameServices& services = GameServices::Current();
    if (services.IsGuiding()) {
        int step = services.GuideStep();
        if (step == 2 || step == 9) return nullptr;
    }
    Piece* only = nullptr;
    int count = 0;
    for (Piece* p : myPieces) {
        if (p->State == PieceState::Wait) {
            ++count;
            only = p;
        }
    }
    return count == 1 ? only : nullptr;
}

// Settles a move of the piece at index, or a pass when index is -1, and returns whether it
// captured anything.
bool LudoPlayer::OnPlayDone(int index) {
    Ludo* ludo = game_;
    if (!ludo) return false;
    for (Piece* p : myPieces) p->WaitForChooseNoState(false);
    // Starts false for an empty list, which would otherwise count as a win.
    bool allEnd = !myPieces.empty();
    for (Piece* p : myPieces) allEnd = allEnd && p->State == PieceState::End;
    if (allEnd) {
        State = GameState::Win;
        ludo->GameOver(MyIndex);
        return false;
    }
    bool captured = false;
    Piece* moved = index >= 0 && static_cast<size_t>(index) < myPieces.size() ? myPieces[static_cast<size_t>(index)] : nullptr;
    // A capture needs another piece on the mover's cell, on a step where landings capture: most
    // landings have neither, and are spared the table the rules would read.
    if (moved && Rules::IsCaptureStep(moved->Step) && ludo->OthersOnCell(*moved)) {
        // The captures are worked out from one snapshot before any victim goes home, so sending
        // one back cannot change the rest of the list.
        Rules::CaptureList caps = Rules::FindCaptures(ludo->Snapshot(), Rules::PieceRef{MyIndex, index});
        for (const Rules::PieceRef& c : caps) {
            if (!ludo->IsValidPlayer(c.player)) continue;
            LudoPlayer& owner = *ludo->Players[static_cast<size_t>(c.player)];
            if (c.piece < 0 || static_cast<size_t>(c.piece) >= owner.myPieces.size()) continue;
            Piece* victim = owner.myPieces[static_cast<size_t>(c.piece)];
            victim->ResetToHome(true, false);
            captured = true;
            ludo->EvtCaptured.Emit(*moved, *victim);
            GameServices& services = GameServices::Current();
            const int me = ludo->MyIndex();
            // Offline every capture vibrates; online only those where the local player is the
            // mover or the victim.
            if (services.GetSettingBool("SettingVibration", true) && (!ludo->IsOnline() || MyIndex == me || c.player == me))
                services.Vibrator(400, 3);
        }
        if (captured) moved->ResetScaleAndMove();
    }
    if (ludo->IsOnline()) return captured;
    bool finished = moved && moved->State == PieceState::End;
    // A six that could be played, a piece reaching the end or a capture earns another roll. A 3
    // that captures rolls again, a plain 3 passes, and so does a 6 with no movable piece.
    if ((curDice == 6 && canMove) || finished || captured) {
        State = GameState::Start;
        // A computer player rolls at once, which hides the tip before any frame could show it.
        if (IsRobot)
            Dice(-1);
        else if (PlayerUI* ui = Panel(ludo, ludo->CurPlayerIndex))
            ui->ShowTip(true);
    } else {
        State = GameState::End;
        ludo->NextTurn();
    }
    return captured;
}

// True for a player without pieces as well, who then passes on anything but a six.
bool LudoPlayer::IsAllPieceInHome() const {
    for (Piece* p : myPieces)
        if (p->State != PieceState::Home) return false;
    return true;
}

}  // namespace ludo
