#pragma once
#include <memory>
#include <string>
#include <string_view>

#include "engine/Component.h"

namespace ludo {

class AudioSource;
struct AudioClip;

// One player of clips (music, effects or voice) that remembers its own volume in the plain
// settings under `saveKey`.
//
//   player->Play("Audio/click");   // nothing when the clip is missing or the volume is 0
//   player->SetVol(0);             // stored at once; what already plays keeps playing, silenced
//
// A non-looping player plays every clip as a one-shot, so effects overlap; a looping player (music)
// holds one clip at a time and a new one replaces it. Layout: "saveKey", "defalutVol", "loop".
class AudioPlayer : public Component {
public:
    std::string saveKey = "Vol";
    float defalutVol = 1.0f;  // used when nothing is stored
    bool loop = false;

    void Configure(Props& props) override;

    // Current volume, 0 to 1.
    float Vol() const { return vol_; }
    // Applies the volume (clamped to 0..1) to the source, remembers it and stores it under saveKey.
    // A settings file that cannot be written raises PrefsWriteError after the volume took effect.
    void SetVol(float vol);

    void Play(std::string_view clipPath);
    void Play(const AudioClip& clip);
    // The engine's source, made when the player enters the scene; null before.
    AudioSource* Source() const { return source_.get(); }

protected:
    void Awake() override;

private:
    float vol_ = 1.0f;
    std::shared_ptr<AudioSource> source_;
};

}  // namespace ludo
