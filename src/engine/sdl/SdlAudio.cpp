/*
 * Plays sound files on a fixed set of mixer channels and hands out integer voice ids for the
 * playbacks. Play loads a chunk through a per-file cache, lets the mixer pick a free channel and
 * writes a new id into that channel's slot. The other calls look the id up again, so an id whose
 * channel has since been reused is simply not found. If the device does not open, the slot table
 * stays empty, Play returns 0 and lookups fail.
 */
#include "engine/sdl/SdlAudio.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>

#include "foundation/log/Log.h"

namespace ludo {
namespace {
constexpr int kChannels = 32;

// The negated test also turns a NaN volume into 0. With the mixer's maximum of 128, a volume of
// 0.5 gives 64 and 1.5 is held at 128.
int MixVolume(float volume) {
    if (!(volume > 0)) return 0;
    return std::clamp(static_cast<int>(std::lround(volume * MIX_MAX_VOLUME)), 0, MIX_MAX_VOLUME);
}
}  // namespace

SdlAudio::SdlAudio() {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        Log::Info(std::string("[SDL] no audio: ") + SDL_GetError());
        return;
    }
    if (Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 1024) != 0) {
        Log::Info(std::string("[SDL] no audio device: ") + Mix_GetError());
        return;
    }
    // Set only after the device has opened, because the destructor closes the mixer only when this
    // is true.
    open_ = true;
    Mix_AllocateChannels(kChannels);
    channelVoice_.assign(kChannels, 0);
}

SdlAudio::~SdlAudio() {
    if (!open_) return;
    // Channels are halted before the chunks are freed, since a playing channel still reads from
    // its chunk.
    Mix_HaltChannel(-1);
    for (auto& [file, chunk] : chunks_) {
        if (chunk) Mix_FreeChunk(chunk);
    }
    Mix_CloseAudio();
    // The audio subsystem stays up, like video: its driver libraries are loaded once per process.
}

Mix_Chunk* SdlAudio::Chunk(const std::string& file) {
    auto it = chunks_.find(file);
    if (it != chunks_.end()) return it->second;
    Mix_Chunk* chunk = Mix_LoadWAV(file.c_str());
    if (!chunk) Log::Error("[SDL] cannot load sound " + file + ": " + Mix_GetError());
    chunks_[file] = chunk;  // a failed file is remembered too, so it is not retried every play
    return chunk;
}

int SdlAudio::Play(const std::string& file, float volume, bool loop) {
    if (!open_ || file.empty()) return 0;
    Mix_Chunk* chunk = Chunk(file);
    if (!chunk) return 0;
    int channel = Mix_PlayChannel(-1, chunk, loop ? -1 : 0);
    if (channel < 0 || channel >= static_cast<int>(channelVoice_.size())) return 0;  // every channel busy
    // A channel keeps its volume from the previous clip, so it is set for each new playback.
    Mix_Volume(channel, MixVolume(volume));
    int voice = nextVoice_++;
    if (nextVoice_ <= 0) nextVoice_ = 1;
    channelVoice_[channel] = voice;
    return voice;
}

int SdlAudio::Channel(int voice) const {
    if (voice <= 0) return -1;
    auto it = std::find(channelVoice_.begin(), channelVoice_.end(), voice);
    return it == channelVoice_.end() ? -1 : static_cast<int>(it - channelVoice_.begin());
}

void SdlAudio::Stop(int voice) {
    int channel = Channel(voice);
    if (channel < 0) return;
    Mix_HaltChannel(channel);
    channelVoice_[channel] = 0;
}

void SdlAudio::SetVolume(int voice, float volume) {
    int channel = Channel(voice);
    if (channel >= 0 && Mix_Playing(channel)) Mix_Volume(channel, MixVolume(volume));
}

bool SdlAudio::IsPlaying(int voice) const {
    int channel = Channel(voice);
    return channel >= 0 && Mix_Playing(channel) != 0;
}

void SdlAudio::PauseAll() {
    if (open_) Mix_Pause(-1);
}

void SdlAudio::ResumeAll() {
    if (open_) Mix_Resume(-1);
}

}  // namespace ludo
