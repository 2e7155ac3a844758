#pragma once
#include <string>

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Signal.h"
#include "engine/Tween.h"

namespace ludo {

// A tween set up as data on a node (from a layout): played forward and backward between a start and
// an end value, looped, or started when the node appears.
class TweenAnimation : public Component {
public:
    enum class Kind { LocalMove, AnchorMove, Scale, Rotate, Fade, Color };
    Kind kind = Kind::LocalMove;
    Vector3 to;
    Color toColor;
    float toValue = 0;     // Rotate degrees, Fade alpha
    bool hasFrom = false;  // else the value at Awake is the start
    Vector3 from;
    Color fromColor;
    float fromValue = 0;
    double duration = 0.3;
    double delay = 0;
    Ease ease = Ease::OutQuad;
    int loops = 1;
    LoopType loopType = LoopType::Restart;
    std::string id;  // to tell several animations of one node apart

    // Restarts whenever the node becomes active.
    bool AutoPlay() const { return autoPlay_; }
    void SetAutoPlay(bool autoPlay);

    void PlayForward();
    void PlayBackwards();
    void Restart();
    void Rewind();  // back to the start value, paused
    void Pause();
    bool IsPlaying() const;
    bool IsAtStart() const;
    bool IsAtEnd() const;
    Signal<>& OnComplete() { return onComplete_; }

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDestroy() override;
    // Without autoPlay it has nothing to do on activity changes.
    bool QuietOnActivity() const override { return IsExactly(this) && !autoPlay_; }

private:
    void Ensure();
    bool autoPlay_ = false;
    bool captured_ = false;  // the start value was taken from the node
    TweenPtr tween_;
    Signal<> onComplete_;
};

}  // namespace ludo
