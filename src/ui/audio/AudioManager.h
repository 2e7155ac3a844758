#pragma once
#include <string>
#include <vector>

#include "engine/Component.h"
#include "foundation/core/Result.h"
#include "foundation/host/Singleton.h"

namespace ludo {

class AudioPlayer;
class Engine;

// The game's sound: three players with volumes of their own, made with the first scene and kept
// for the whole run.
//
//   Result<AudioManager*> audio = AudioManager::Create(engine);   // from the layout "UI/AudioManager"
//   AudioManager::Ins()->SfxPlayer->Play("Audio/click");
//   AudioManager::Ins()->PlayRandomMusic();
//
// Layout: "MusicPlayer", "SfxPlayer", "VoicePlayer" (nodes with an AudioPlayer, distinct saveKeys)
// and "MusicList" (clip paths).
class AudioManager : public Component, public Singleton<AudioManager> {
public:
    AudioPlayer* MusicPlayer = nullptr;
    AudioPlayer* SfxPlayer = nullptr;
    AudioPlayer* VoicePlayer = nullptr;
    std::vector<std::string> MusicList;
    // Music was audible when the running video advertisement started.
    bool musicIsOn = false;

    void Configure(Props& props) override;

    // One entry of MusicList, uniformly at random (the process-wide random source), on the music
    // player; nothing when the list is empty.
    void PlayRandomMusic();
    // A rewarded video starts: full-volume music is silenced (and stored so); quieter music is left.
    void VideoPlayStart();
    // The video ended: music silenced by VideoPlayStart comes back at full volume with a new clip.
    void VideoPlayCancel();

    // Builds the layout "UI/AudioManager" under the root and keeps it across scenes; the live one
    // when there is one already.
    static Result<AudioManager*> Create(Engine& engine);

protected:
    void Awake() override;
};

// Registers AudioManager, AudioPlayer, AutoAudioBtn and PlaySfxOnEnable for layouts.
void RegisterAudioBehaviours();

}  // namespace ludo
