#pragma once
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Component.h"
#include "engine/Signal.h"

namespace ludo {

// Frame-by-frame sprite animation of the Image on the same node (the rolling die). Quiet on
// activity changes; it takes Update once it has been played.
class SpriteAnimation : public Component {
public:
    struct State {
        std::string name;
        std::string atlas;
        std::vector<std::string> frames;
        float fps = 12;
        bool loop = true;
    };
    const std::vector<State>& States() const { return states_; }
    // For adding or changing states; removing the one playing stops it.
    std::vector<State>& EditStates() { return states_; }
    void Play(std::string_view state);
    // By place in States(), for callers that play one state again and again: they look it up once
    // (StateIndex gives States().size() for a name there is none of) and skip the name each time.
    size_t StateIndex(std::string_view state) const;
    void PlayState(size_t index);
    void Stop();
    bool IsPlaying() const { return Playing() != nullptr; }
    const std::string& CurrentState() const;  // empty when not playing
    // Called when a non-looping state reaches its last frame.
    Signal<const std::string&>& OnEnd() { return onEnd_; }

protected:
    void Update() override;
    bool QuietOnActivity() const override { return IsExactly(this); }

private:
    static constexpr size_t None = static_cast<size_t>(-1);
    const State* Playing() const;
    void Show(const State& state, size_t frame);
    std::vector<State> states_;
    size_t playing_ = None;  // index in states_
    double startTime_ = 0;
    size_t shown_ = None;    // the frame shown last
    Signal<const std::string&> onEnd_;
};

}  // namespace ludo
