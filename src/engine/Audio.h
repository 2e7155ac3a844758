#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Backend.h"

namespace ludo {

class Audio;

// One player of clips. A non-looping source plays each clip as a one-shot (several overlap); a
// looping source holds one clip at a time. Volume 0..1 and mute apply to what is playing too.
class AudioSource {
public:
    ~AudioSource();
    AudioSource(const AudioSource&) = delete;
    AudioSource& operator=(const AudioSource&) = delete;

    bool Loop() const { return loop_; }
    void SetLoop(bool loop) { loop_ = loop; }
    float Volume() const { return volume_; }
    void SetVolume(float volume);
    bool Mute() const { return mute_; }
    void SetMute(bool mute);

    // Overlapping one-shot at the source's volume.
    void PlayOneShot(const AudioClip& clip);
    // Stops what plays, takes clip as the only clip and starts it (looping when Loop()).
    void Play(const AudioClip& clip);
    void Stop();
    bool IsPlaying() const;
    const std::string& ClipPath() const { return clipPath_; }

private:
    friend class Audio;
    explicit AudioSource(Audio* audio) : audio_(audio) {}
    float Effective() const { return mute_ ? 0.f : volume_; }
    void Prune() const;
    Audio* audio_;
    bool loop_ = false;
    float volume_ = 1;
    bool mute_ = false;
    int mainVoice_ = 0;
    std::string clipPath_;
    mutable std::vector<int> voices_;
};

// Sources of one engine, played through the backend.
class Audio {
public:
    explicit Audio(Backend& backend) : backend_(&backend) {}
    ~Audio();
    std::shared_ptr<AudioSource> CreateSource(bool loop = false);
    Backend& GetBackend() { return *backend_; }

private:
    friend class AudioSource;
    Backend* backend_;
    std::vector<AudioSource*> sources_;
};

}  // namespace ludo
