#pragma once
#include <map>
#include <string>
#include <vector>

typedef struct Mix_Chunk Mix_Chunk;

namespace ludo {

// Clip playback through SDL_mixer. Every clip, music loops included, plays on a mixer channel;
// a voice id names one playback so a reused channel never answers for an older voice.
// Without a sound device everything still works and simply stays silent.
class SdlAudio {
public:
    SdlAudio();
    ~SdlAudio();
    SdlAudio(const SdlAudio&) = delete;
    SdlAudio& operator=(const SdlAudio&) = delete;

    bool Ok() const { return open_; }
    int Play(const std::string& file, float volume, bool loop);
    void Stop(int voice);
    void SetVolume(int voice, float volume);
    bool IsPlaying(int voice) const;
    // Holds every channel (the window is minimised) and lets them go on again.
    void PauseAll();
    void ResumeAll();

private:
    Mix_Chunk* Chunk(const std::string& file);
    int Channel(int voice) const;

    bool open_ = false;
    int nextVoice_ = 1;
    std::vector<int> channelVoice_;  // voice id held by each channel, 0 when none
    std::map<std::string, Mix_Chunk*> chunks_;
};

}  // namespace ludo
