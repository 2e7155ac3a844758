/*
 * Carries a piece through a roll: offered, chosen, walked square by square and landed, or sent
 * back to the base. Step and Pos jump to the destination before the walk starts; only the node on
 * the screen follows hop by hop, so other code reading them mid-walk sees the end of the move.
 * Local taps and moves named by square both end in Move, whose last hop passes control to the
 * player for capture and turn, then lays out the stacks and tells the listeners. The controller is
 * fetched anew in each method because it can go away with its game.
 */
#include "game/Piece.h"

#include <algorithm>
#include <string>

#include "engine/Engine.h"
#include "engine/Node.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Image.h"
#include "engine/ui/TweenAnimation.h"
#include "foundation/log/Log.h"
#include "game/Board.h"
#include "game/Ludo.h"
#include "game/LudoPlayer.h"
#include "game/LudoRes.h"
#include "game/rules/Defines.h"

namespace ludo {

namespace {
// Both the length of a jump and the wait before the next one, so a hop is due to land as the
// following one starts.
constexpr double HopSeconds = 0.2;
constexpr float JumpHeight = 20;
constexpr float HomeSpeed = 500;  // units per second of the flight back to the base
constexpr double StackSeconds = 0.2;
// Added to every square position, animated or not, so a piece rests at the same height whichever
// way it got there.
const Vector3 PieceLift{0, 20, 0};

// Changes a node's own active flag only when it differs (the engine walks the subtree on a change).
void Show(Node* n, bool show) {
    if (n && n->ActiveSelf() != show) n->SetActive(show);
}

// The double modulo keeps the index in 0 to 3 for negative colours too: -1 gives 3, and 5 gives 1.
Color Tint(int colorIndex) {
    const ColorRgba& c = Defines::PieceEffectColors[static_cast<size_t>(((colorIndex % 4) + 4) % 4)];
    return {c.r, c.g, c.b, c.a};
}
}  // namespace

void Piece::Bind() {
    Node* n = GetNode();
    offerMayShow_ = true;  // new parts: not known at rest
    // -1 matches neither shown nor hidden, so the first WaitForChoose and ShowRings after binding
    // write to the nodes instead of trusting a cached value.
    tappable_ = ringsShown_ = -1;
    tranConent = n->Find("Content");
    // Without a content node the piece's own node stands in, and stack scaling then acts on the
    // whole piece.
    if (!tranConent) tranConent = n;
    empty4Raycast = n->Find("Raycast");
    tapTarget_ = empty4Raycast ? empty4Raycast->GetComponent<Graphic>() : nullptr;
    goWait = n->Find("Content/Wait");
    goEffect = n->Find("Content/Effect");
    if (Node* back = n->Find("Content/Back")) {
        imgBack = back->GetComponent<Image>();
        tweenScale = back->GetComponent<TweenAnimation>();
    }
    if (goEffect) imgEffect = goEffect->GetComponent<Image>();
    goRotate.clear();
    for (const char* name : {"Content/Rotate0", "Content/Rotate1"})
        if (Node* r = n->Find(name)) goRotate.push_back(r);
}

std::shared_ptr<const Atlas> Piece::PieceAtlas() const {
    Engine* e = GetEngine();
    return e ? e->GetResources().LoadAtlas("Pieces") : nullptr;
}

void Piece::Init(int index, LudoPlayer* player, int step, int pos, PieceState state) {
    Index = index;
    State = state;
    Step = step;
    MyPlayer = player;
    const size_t color = static_cast<size_t>(((player->ColorIndex % 4) + 4) % 4);
    if (imgBack) imgBack->SetSprite("Pieces", std::string(Defines::PieceColorStrs[color]));
    Pos = pos == -1 ? Defines::RoadsSq[0] : pos;
    // The way home ends here, so the node must already sit on its base spot, under its base
    // container, when Init runs.
    homePos = GetNode()->LocalPosition();
    Color tint = Tint(player->ColorIndex);
    if (imgEffect) imgEffect->SetColor(tint);
    for (Node* r : goRotate)
        if (auto* img = r->GetComponent<Image>()) img->SetColor(tint);
    if (goEffect) goEffect->SetActive(false);
    ShowRings(false);
    WaitForChoose(false);
}

// Takes a roll and returns the resulting state; Wait means the piece may be chosen. The pulse and
// the tap target are left alone for a movable piece, so the caller follows up with
// WaitForChoose(true). A roll of 0 withdraws the offer. The roll is kept in dice, which a later
// tap plays.
PieceState Piece::UpdateState(int d) {
    dice = d;
    if (d == 0) {
        State = prvState;
        WaitForChoose(false);
        return State;
    }
    if (Step == Rules::FinishStep) {
        // Both states are set, so putting back an offer later cannot take a finished piece out of
        // End.
        prvState = State = PieceState::End;
        return State;
    }
    // An offer of a roll that was never played must not become the state to return to.
    if (State != PieceState::Wait) prvState = State;
    // Out of the base only on a 6; never past the finish.
    if (Rules::CanMove(Step, d)) State = PieceState::Wait;
    return State;
}

void Piece::WaitForChoose(bool isShow) {
    if (isShow) State = PieceState::Wait;
    // Tappability follows State, not isShow. Hiding the pulse while State is still Wait leaves the
    // piece tappable, which is why callers that withdraw an offer restore State first.
    const int8_t tappable = State == PieceState::Wait;
    if (tappable_ != tappable) {
        if (tapTarget_) tapTarget_->raycastTarget = tappable != 0;
        tappable_ = tappable;
    }
    WaitForChooseNoState(isShow);
}

void Piece::ResetPulse() {
    if (!tweenScale) return;
    if (!tweenScale->IsAtStart()) tweenScale->Rewind();
    tweenScale->Pause();
}

// Changes only the looks of the offer, neither State nor the tap target.
void Piece::WaitForChooseNoState(bool isShow) {
    if (!isShow && !offerMayShow_) return;  // at rest already
    ResetPulse();
    Show(goWait, isShow);
    if (isShow && tweenScale) tweenScale->Restart();
    offerMayShow_ = isShow;
}

void Piece::SetStateBack() {
    State = prvState;
    WaitForChoose(false);
}

// Filters taps before the shared path: computer players' pieces ignore them, and online they count
// only in the local player's turn. Offline any human seat may tap, as OnPointClick itself checks
// that it is the owner's turn.
void Piece::OnPointerClick(const PointerEvent&) {
    if (!MyPlayer || MyPlayer->IsRobot) return;
    const Ludo* ludo = Controller();
    if (!ludo || !ludo->ShownGame()) return;
    if (ludo->IsOnline() && ludo->MyIndex() != ludo->CurPlayerIndex) return;
    OnPointClick(nullptr);
}

// The hop task covers the walk itself. The tweens cover what outlasts it: the landing of the last
// jump, which the task does not wait for, and the flight back to the base.
bool Piece::IsMoving() const {
    if (hops_.IsRunning()) return true;
    for (const TweenPtr& t : moves_)
        if (t && t->IsPlaying()) return true;
    return false;
}

bool Piece::CanPlayNow() const {
    const Ludo* ludo = Controller();
    return MyPlayer && MyPlayer->State == GameState::MyTurn && ludo && ludo->ShownGame() && !ludo->IsRobotPlaying();
}

void Piece::OnPointClick(std::function<void()> onDone) {
    if (!CanPlayNow()) return;
    // Choosing one piece ends the offer for all the player's pieces, this one included, so a
    // second tap finds nothing to choose.
    for (Piece* p : MyPlayer->MyPieces()) {
        p->State = p->prvState;
        p->WaitForChoose(false);
    }
    const Ludo* ludo = Controller();
    // Only the local player's own moves are reported. The walk starts right after the request
    // without waiting for an answer.
    if (ludo && ludo->IsOnline() && ludo->CurPlayerIndex == ludo->MyIndex()) {
        JObjectPtr param = JObject::New();
        param->Add("piece", Index);
        param->Add("dice", dice);
        GameServices::Current().Req("Game.PieceMove", param, false, nullptr, false);
    }
    MoveStep(dice, std::move(onDone));
}

void Piece::MoveStep(int step, std::function<void()> onDone) {
    // The old step is kept because Move walks from it, while Step already holds the target.
    int p = Step;
    int target = Rules::MoveTarget(p, step);
    if (target < 0) {
        Log::Error("Step Overflow");
        if (onDone) onDone();
        return;
    }
    Step = target;
    Pos = Board::CellOfStep(Step, MyPlayer->MyPosIndex);
    Move(p, Pos);
}

void Piece::MoveSq(int sq, std::function<void()> onDone) {
    int target = Rules::StepOfSq(sq);
    // The server names targets on the owner's track; anything else would put the piece off it.
    if (target < 1) {
        Log::Error("MoveSq: " + std::to_string(sq) + " is not a square of the track");
        if (onDone) onDone();
        return;
    }
    int p = Step;
    Step = target;
    // The square is given on the unturned track; this turns it to the owner's seat, as CellOfStep
    // does for a step.
    Pos = Board::GetPlayerPoint(sq, MyPlayer->MyPosIndex);
    Move(p, Pos);
}

// Plays a move that names its target square instead of a roll. It clears the offers as a tap does
// but sends nothing to the server, and it is dropped when it is not the owner's turn.
void Piece::RemoteMove(int sq) {
    if (!MyPlayer || MyPlayer->State != GameState::MyTurn) return;
    for (Piece* p : MyPlayer->MyPieces()) {
        p->State = p->prvState;
        p->WaitForChoose(false);
    }
    MoveSq(sq, nullptr);
}

void Piece::RobotMove(int sq) { RemoteMove(sq); }

void Piece::Reparent(Node* parent) {
    if (parent && GetNode()->Parent() != parent) GetNode()->SetParent(parent, true);
}

// Expects Step and Pos to hold the destination already; prvStep is where the walk begins.
void Piece::Move(int prvStep, int sq) {
    Ludo* ludo = Controller();
    if (!ludo) return;
    const size_t slot = static_cast<size_t>(BoardIndex());
    // Written before SharedSquares is asked, so the stacks are worked out for the position after
    // this move.
    if (slot < ludo->BoardPos.size()) ludo->BoardPos[slot] = Pos;
    ResetScaleAndMove();

    // Pieces left alone by this move leave their stack: every piece on the track whose square is
    // no longer shared (its own slot holds that square, so it is one of the slot values).
    SquareList shared = ludo->SharedSquares();
    for (Piece* p : ludo->AllPieces) {
        if (p->State == PieceState::Home || p->Step == 0 || p->Pos == 0) continue;
        if (!p->isSmall && p->contentAtIdentity_) continue;  // a reset would change nothing
        if (!shared.Contains(p->Pos)) p->ResetScaleAndMove();
    }

    // A walk still under way is cut off here, so two hop tasks cannot drive the same node.
    StopAnimations();
    ludo->RaisePiece(*this);
    int cur = prvStep;
    // The walk's cells are read from the piece's turned track, found for the whole walk at once.
    const int players = Board::PlayerCount();
    // Each call makes one hop and returns the wait until the next. From step 5 to step 8 the calls
    // hop to 6, 7 and 8, and a fourth, 0.6 seconds after the first, finds nothing left to walk and
    // finishes the move. If the target is not ahead of prvStep, the first call goes straight to
    // the final jump. The copy of shared is the one taken at the start of the walk.
    auto hop = [this, cur, sq, players, shared]() mutable -> double {
        if (cur < Step) {
            ++cur;
            JumpTo(Rules::PieceSquare(cur, MyPlayer->MyPosIndex, players), false, shared);
            if (Ludo* l = Controller()) l->PlaySfx("Audio/sfx_token_move");
            return HopSeconds;
        }
        if (Ludo* l = Controller()) l->SetAllPieceLayer();
        JumpTo(sq, true, shared);
        return Scheduler::Stop;
    };
    // Like a coroutine, the first hop starts at once.
    double next = hop();
    if (next >= 0 && GetEngine()) hops_ = GetEngine()->Tasks().Run(GetNode(), next, std::move(hop));
}

void Piece::JumpTo(int sq, bool isLast, const SquareList& shared) {
    Ludo* ludo = Controller();
    if (isLast) {
        // State changes only on the last hop; during the walk it still holds what it was before
        // the offer.
        State = Rules::StateOfStep(Step);
        if (State == PieceState::Safe) {
            Log::Info("Enter Safe");
        } else if (State == PieceState::End) {
            if (ludo) ludo->PlaySfx("Audio/sfx_end");
            if (Log::Wants(Log::Level::Info)) Log::Info("Piece " + std::to_string(Index) + "已经达到终点");
            if (goEffect) goEffect->SetActive(true);
        }
    }
    if (ludo && ludo->LudoBoard) {
        Reparent(ludo->LudoBoard->Rect);
        Vector2 p = ludo->LudoBoard->Sq2LocPos(sq);
        if (Engine* e = GetEngine()) {
            // The hop before has landed: its tween is handed back to be set up again for this one.
            TweenPtr landed;
            // Only a tween that has ended may be reused; one still active stays in the list and a
            // new one is made.
            if (!moves_.empty() && !moves_.back()->IsActive()) {
                landed = std::move(moves_.back());
                moves_.pop_back();
            }
            Track(e->Tweens().LocalJump(GetNode(), Vector3(p.x, p.y, 0) + PieceLift, JumpHeight, 1, HopSeconds, std::move(landed)));
        }
    }
    isSmall = false;
    // The last hop reports at once, without waiting for the jump to land.
    if (isLast) OnMoveDone(shared);
}

void Piece::OnMoveDone(SquareList shared) {
    Ludo* ludo = Controller();
    if (!ludo || !MyPlayer) return;
    bool captured = MyPlayer->OnPlayDone(Index);
    // The controller may have gone with the game (a restart from a listener).
    ludo = Controller();
    if (!ludo) return;
    // A capture empties the slot of the piece sent home, so the squares worked out before the walk
    // no longer hold.
    if (captured) shared = ludo->SharedSquares();
    ludo->LayoutStacks(shared);
    // Sent last, so listeners see the turn handled and the stacks laid out.
    ludo->EvtPieceMoved.Emit(*this);
}

// Puts the piece on a step at once, for rebuilding a position: no hops, no capture check, no turn
// change and no moved event. Step 0 goes through the base reset; steps below 0 or beyond the
// finish are ignored.
void Piece::MoveToStepNoTween(int step) {
    if (step == 0) {
        ResetToHome(false, true);
        return;
    }
    Ludo* ludo = Controller();
    if (!ludo || step < 0 || step > Rules::FinishStep) return;
    Step = step;
    Pos = Board::CellOfStep(step, MyPlayer->MyPosIndex);
    const size_t slot = static_cast<size_t>(BoardIndex());
    if (slot < ludo->BoardPos.size()) ludo->BoardPos[slot] = Pos;
    // A rebuilt position has no roll pending: the state to return to after an offer is this one.
    prvState = State = Rules::StateOfStep(step);
    if (goEffect) goEffect->SetActive(State == PieceState::End);
    if (ludo->LudoBoard) {
        Reparent(ludo->LudoBoard->Rect);
        GetNode()->SetLocalScale(Vector3::One());
        Vector2 p = ludo->LudoBoard->Sq2LocPos(Pos);
        GetNode()->SetLocalPosition(Vector3(p.x, p.y, 0) + PieceLift);
    }
    ludo->SetAllPieceLayer();
    ludo->LayoutStacks(ludo->SharedSquares());
}

void Piece::ShowRings(bool show) {
    // Hidden at every move and mostly hidden already; only this sets the rings.
    if (ringsShown_ == static_cast<int8_t>(show)) return;
    ringsShown_ = show;
    for (Node* r : goRotate) {
        if (r->ActiveSelf() == show) continue;
        r->SetActive(show);
        // A hidden ring does not keep turning.
        if (auto* spin = r->GetComponent<TweenAnimation>()) {
            if (show)
                spin->Restart();
            else
                spin->Pause();
        }
    }
}

void Piece::Track(TweenPtr tween) {
    // Ended tweens are dropped on each addition, so the list does not grow over a game. The
    // entries are used without a null test, so only real tweens may be added.
    std::erase_if(moves_, [](const TweenPtr& t) { return !t->IsActive(); });
    moves_.push_back(std::move(tween));
}

void Piece::ResetToHome(bool isAudio, bool isNoTween) {
    Ludo* ludo = Controller();
    Step = 0;
    if (ludo) {
        const size_t slot = static_cast<size_t>(BoardIndex());
        // Cleared at once, not when the flight lands, so the mover's next SharedSquares no longer
        // counts this piece on the square it lost.
        if (slot < ludo->BoardPos.size()) ludo->BoardPos[slot] = 0;
    }
    isSmall = false;
    Pos = Board::GetPlayerPoint(Defines::RoadsSq[0], MyPlayer ? MyPlayer->MyPosIndex : 0);
    prvState = State = PieceState::Home;
    if (goEffect) goEffect->SetActive(false);
    // Back under the base container before the distance is measured, because homePos is local to
    // that container.
    if (ludo && ludo->Res && MyPlayer && MyPlayer->MyIndex >= 0 && MyPlayer->MyIndex < 4)
        Reparent(ludo->Res->Players[static_cast<size_t>(MyPlayer->MyIndex)]);
    ResetScaleAndMove();

    Engine* e = GetEngine();
    // Leftover jumps are ended first; otherwise they would pull the node away from the flight
    // home.
    for (auto& t : moves_) t->Kill();
    moves_.clear();
    ShowRings(true);
    // The flight has constant speed, so its time grows with the distance: 250 units take 0.5
    // seconds.
    float d = Vector3::Distance(GetNode()->LocalPosition(), homePos);
    // With no distance to cover there is no flight whose end could hide the rings, so they are
    // hidden here.
    if (isNoTween || !e || d <= 0) {
        GetNode()->SetLocalPosition(homePos);
        ShowRings(false);
    } else {
        TweenPtr fly = e->Tweens().LocalMove(GetNode(), homePos, d / HomeSpeed);
        fly->SetEase(Ease::Linear)->OnComplete([this] { ShowRings(false); });
        Track(std::move(fly));
    }
    if (isAudio && ludo) {
        ludo->PlaySfx("Audio/sfx_in_home");
        ludo->PlaySfx("Audio/sfx_fly");
    }
}

// Cancelling the hop task also drops its final call, so a walk cut short never reports to the
// player or changes the turn. The piece is not placed anywhere; the caller does that next.
void Piece::StopAnimations() {
    hops_.Cancel();
    for (auto& t : moves_) t->Kill();
    moves_.clear();
    ShowRings(false);
}

void Piece::Restart() {
    StopAnimations();
    ResetPulse();
    ResetScaleAndMove();
    // Silent, but flown: a piece away from its base spot travels back visibly on a restart.
    ResetToHome(false, false);
}

void Piece::StartContentAnimation(Vector3 scale, Vector3 pos) {
    if (!tranConent) return;
    // The resting values are recorded only when nothing is running, as a moving node may pass
    // through the target by chance.
    bool running = (contentScale_ && contentScale_->IsActive()) || (contentMove_ && contentMove_->IsActive());
    if (!running && tranConent->LocalScale() == scale && tranConent->LocalPosition() == pos) {
        contentResting_ = true;
        contentRestScale_ = scale;
        contentRestPos_ = pos;
        // Move reads this flag to skip pieces whose content is already at full size and centred.
        contentAtIdentity_ = scale == Vector3::One() && pos == Vector3(0, 0, 0);
        return;
    }
    // Cleared while the content is on its way. The flags come back only when a later call finds it
    // at rest on its target.
    contentResting_ = contentAtIdentity_ = false;
    Engine* e = GetEngine();
    if (!e) {
        tranConent->SetLocalScale(scale);
        tranConent->SetLocalPosition(pos);
        return;
    }
    // Both are ended before new ones start, so an older stack layout cannot compete for the same
    // node.
    if (contentScale_) contentScale_->Kill();
    if (contentMove_) contentMove_->Kill();
    // The pair that ended is handed back to be set up again.
    contentScale_ = e->Tweens().Scale(tranConent, scale, StackSeconds, std::move(contentScale_));
    contentMove_ = e->Tweens().LocalMove(tranConent, pos, StackSeconds, std::move(contentMove_));
}

}  // namespace ludo
