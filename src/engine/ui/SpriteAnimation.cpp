/*
 * Picks the frame from the time since play began instead of counting updates, so a slow frame
 * skips sprites and the animation keeps its pace. Play resolves a name to an index for PlayState,
 * which records the start time and shows frame 0. Update derives the later frames, and Show
 * touches the Image only when the frame changes.
 */
#include "engine/ui/SpriteAnimation.h"

#include <algorithm>
#include <cmath>

#include "engine/Engine.h"
#include "engine/ui/Image.h"
#include "foundation/log/Log.h"

namespace ludo {

// None is the largest size_t, so one bound check covers both being stopped and an index left past
// the end after states were removed.
const SpriteAnimation::State* SpriteAnimation::Playing() const { return playing_ < states_.size() ? &states_[playing_] : nullptr; }

const std::string& SpriteAnimation::CurrentState() const {
    static const std::string none;
    const State* s = Playing();
    return s ? s->name : none;
}

size_t SpriteAnimation::StateIndex(std::string_view state) const {
    size_t i = 0;
    while (i < states_.size() && states_[i].name != state) ++i;
    return i;
}

void SpriteAnimation::Play(std::string_view state) {
    size_t i = StateIndex(state);
    if (i == states_.size()) {
        Log::Error("animation state not found: " + std::string(state));
        return;
    }
    PlayState(i);
}

void SpriteAnimation::PlayState(size_t index) {
    if (index >= states_.size()) {
        Log::Error("animation state not found: #" + std::to_string(index));
        return;
    }
    playing_ = index;
    // Listed for Update from the first play on; stopped, it returns at once.
    SetWantsUpdate(true);
    startTime_ = GetEngine() ? GetEngine()->Time() : 0;
    // Without this reset, Show would skip frame 0 of the new state if frame 0 of the old one was
    // showing.
    shown_ = None;
    Show(states_[index], 0);
}

void SpriteAnimation::Stop() { playing_ = None; }

void SpriteAnimation::Show(const State& state, size_t frame) {
    if (frame == shown_ || frame >= state.frames.size()) return;
    shown_ = frame;
    Node* n = GetNode();
    if (Image* img = n ? n->GetComponent<Image>() : nullptr) img->SetSprite(state.atlas, state.frames[frame]);
}

void SpriteAnimation::Update() {
    const State* s = Playing();
    if (!s || s->frames.empty() || s->fps <= 0) return;
    // A clock set back (tests) must not turn into a huge frame index.
    double t = std::max(0.0, GetEngine()->Time() - startTime_);
    double at = std::floor(t * s->fps);
    // The cap comes before the cast, as converting a double too large for size_t is undefined.
    size_t frame = at < 1e9 ? static_cast<size_t>(std::max(at, 0.0)) : static_cast<size_t>(1e9);
    if (frame >= s->frames.size()) {
        if (!s->loop) {
            Show(*s, s->frames.size() - 1);
            // The name is copied because a listener may edit the states and leave s dangling.
            // Stopping before the signal lets a listener start another state that then keeps
            // playing.
            std::string name = s->name;
            Stop();
            onEnd_.Emit(name);
            return;
        }
        // With 5 frames at 12 fps, 0.5 s gives 6, which wraps to frame 1.
        frame %= s->frames.size();
    }
    Show(*s, frame);
}

}  // namespace ludo
