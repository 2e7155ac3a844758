/*
 * Tracks for each source the backend voice ids it started and turns volume, mute and stop into
 * calls on them. Finished voices leave the list only when Prune asks the backend, so code that
 * needs a current list prunes first. Source and Audio point at each other without owning, so
 * whichever goes first unlinks itself from the other.
 */
#include "engine/Audio.h"

#include <algorithm>

namespace ludo {

AudioSource::~AudioSource() {
    if (!audio_) return;
    Stop();
    std::erase(audio_->sources_, this);
}

void AudioSource::Prune() const {
    if (!audio_) return;
    Backend& b = *audio_->backend_;
    std::erase_if(voices_, [&b](int v) { return !b.IsVoicePlaying(v); });
}

void AudioSource::SetVolume(float volume) {
    volume_ = std::clamp(volume, 0.f, 1.f);
    if (!audio_) return;
    Prune();
    for (int v : voices_) audio_->backend_->SetVoiceVolume(v, Effective());
}

void AudioSource::SetMute(bool mute) {
    mute_ = mute;
    SetVolume(volume_);
}

void AudioSource::PlayOneShot(const AudioClip& clip) {
    if (!audio_) return;
    Prune();
    int v = audio_->backend_->PlayClip(clip, Effective(), false);
    if (v > 0) voices_.push_back(v);
}

void AudioSource::Play(const AudioClip& clip) {
    if (!audio_) return;
    Stop();
    clipPath_ = clip.path;
    // The loop flag is handed over at the start, so a later SetLoop takes effect only with the
    // next Play.
    mainVoice_ = audio_->backend_->PlayClip(clip, Effective(), loop_);
    if (mainVoice_ > 0) voices_.push_back(mainVoice_);
}

void AudioSource::Stop() {
    if (!audio_) return;
    for (int v : voices_) audio_->backend_->StopVoice(v);
    voices_.clear();
    mainVoice_ = 0;
}

bool AudioSource::IsPlaying() const {
    Prune();
    return !voices_.empty();
}

Audio::~Audio() {
    for (AudioSource* s : sources_) {
        s->Stop();
        s->audio_ = nullptr;
    }
}

std::shared_ptr<AudioSource> Audio::CreateSource(bool loop) {
    std::shared_ptr<AudioSource> s(new AudioSource(this));
    s->loop_ = loop;
    sources_.push_back(s.get());
    return s;
}

}  // namespace ludo
