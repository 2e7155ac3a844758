#pragma once
#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Tasks.h"
#include "engine/Tween.h"
#include "game/LudoPlayer.h"
#include "game/SquareList.h"
#include "game/rules/GameEnums.h"

namespace ludo {

class Atlas;
class Image;
class Ludo;
class Node;
class TweenAnimation;

// One of a player's four tokens: its step on its owner's track, its state, and its animations
// along the track, back to the base and into a stack.
class Piece : public Component, public PointerHandler {
public:
    int Index = 0;
    int Step = 0;
    int Pos = 6;  // cell code in seat coordinates
    PieceState State = PieceState::Home;
    PieceState prvState = PieceState::Home;
    bool isSmall = false;
    LudoPlayer* MyPlayer = nullptr;

private:
    // The content was last seen resting at this scale and position, with no animation since.
    bool contentResting_ = false;
    bool contentAtIdentity_ = false;  // resting at full size in the middle
    // The offer's parts as last set here (nothing else sets them): the pulse and the wait mark may
    // be showing, and whether the piece takes taps (-1: not set yet). Most offers taken back were
    // never made (a computer player's pieces).
    bool offerMayShow_ = true;
    int8_t tappable_ = -1;
    int8_t ringsShown_ = -1;  // as ShowRings last set them, -1 before
    Vector3 contentRestScale_, contentRestPos_;

public:
    int dice = 0;  // the roll the piece was last evaluated with
    Node* empty4Raycast = nullptr;
    Node* goWait = nullptr;
    Vector3 homePos;
    Image* imgBack = nullptr;
    Image* imgEffect = nullptr;
    Node* tranConent = nullptr;
    TweenAnimation* tweenScale = nullptr;  // the pulse while the piece may be chosen
    Node* goEffect = nullptr;
    std::vector<Node*> goRotate;

    // Finds the parts by their names in the "UI/Piece" template.
    void Bind();

    std::shared_ptr<const Atlas> PieceAtlas() const;
    int BoardIndex() const { return Index + 4 * (MyPlayer ? MyPlayer->MyIndex : 0); }

    void Init(int index, LudoPlayer* player, int step, int pos, PieceState state);
    PieceState UpdateState(int dice);
    void WaitForChoose(bool isShow);
    void WaitForChooseNoState(bool isShow);
    void SetStateBack();

    void OnPointerClick(const PointerEvent& event) override;
    void OnPointClick(std::function<void()> onDone);
    // Whether OnPointClick would play the piece now.
    bool CanPlayNow() const;
    void MoveStep(int step, std::function<void()> onDone);
    void MoveSq(int sq, std::function<void()> onDone);
    void RemoteMove(int sq);
    void RobotMove(int sq);
    void Move(int prvStep, int sq);
    void MoveToStepNoTween(int step);
    void ResetToHome(bool isAudio, bool isNoTween);
    void Restart();
    void ScaleAndMove(Vector3 pos, int count) {
        isSmall = true;
        float s = 0.8f - 0.1f * static_cast<float>(std::min(count, 4));
        AnimateContent(Vector3(s, s, s), pos);
    }
    void ResetScaleAndMove() {
        isSmall = false;
        // Asked of most pieces at every move, and most rest at full size in the middle already.
        if (!contentAtIdentity_) AnimateContent(Vector3::One(), Vector3(0, 0, 0));
    }

    // Hopping or moving to a square (its landing not yet played).
    bool IsMoving() const;
    // Stops the hops and the moves of the piece itself (not the stack scaling of its content).
    void StopAnimations();
    // Stops the pulse and puts it back to its start.
    void ResetPulse();

private:
    // The controller of the owner's game; null once that game has gone.
    Ludo* Controller() const { return MyPlayer ? MyPlayer->Controller() : nullptr; }
    void JumpTo(int sq, bool isLast, const SquareList& shared);
    void OnMoveDone(SquareList shared);
    void AnimateContent(Vector3 scale, Vector3 pos) {
        // Already resting there: nothing would move. Only this function moves the content, so once
        // seen resting (no animation running) it stays so until the next animation; most calls end here.
        if (contentResting_ && contentRestScale_ == scale && contentRestPos_ == pos) return;
        StartContentAnimation(scale, pos);
    }
    void StartContentAnimation(Vector3 scale, Vector3 pos);
    void ShowRings(bool show);
    void Reparent(Node* parent);
    // Remembers a tween that moves the piece itself, so that StopAnimations can stop it.
    void Track(TweenPtr tween);

    TweenPtr contentScale_, contentMove_;
    class Graphic* tapTarget_ = nullptr;
    std::vector<TweenPtr> moves_;
    TaskHandle hops_;
};

}  // namespace ludo
