/*
 * Sets up the game's three sound players from a layout and starts music on one of them. Create
 * returns the manager already living in the same engine, or registers the behaviours, builds the
 * layout and keeps its node across scenes. The two video methods work as a pair through musicIsOn:
 * the first silences full-volume music, the second brings back only what the first silenced.
 */
#include "ui/audio/AudioManager.h"

#include <set>

#include "engine/Engine.h"
#include "engine/Layout.h"
#include "foundation/log/Log.h"
#include "foundation/time/TimeSource.h"
#include "ui/audio/AudioPlayer.h"
#include "ui/audio/AutoAudioBtn.h"
#include "ui/audio/PlaySfxOnEnable.h"

namespace ludo {

void AudioManager::Configure(Props& props) {
    MusicPlayer = props.Get<AudioPlayer>("MusicPlayer");
    SfxPlayer = props.Get<AudioPlayer>("SfxPlayer");
    VoicePlayer = props.Get<AudioPlayer>("VoicePlayer");
    MusicList = props.Strings("MusicList");
    // Awake reads all three players without a null check, so a layout lacking one has to be
    // reported here.
    if (!MusicPlayer || !SfxPlayer || !VoicePlayer) props.Fail("AudioManager needs MusicPlayer, SfxPlayer and VoicePlayer");
}

void AudioManager::Awake() {
    // Two players on one key would overwrite each other's volume (the players are configured by now).
    std::set<std::string> keys{MusicPlayer->saveKey, SfxPlayer->saveKey, VoicePlayer->saveKey};
    // The set drops duplicates: keys "a", "b", "b" leave two entries. The clash is only logged and
    // the players keep working.
    if (keys.size() != 3) Log::Error("[Audio] the music, effects and voice players share a volume key");
}

void AudioManager::PlayRandomMusic() {
    if (!MusicPlayer || MusicList.empty()) return;
    int i = TimeSources::Random().Range(0, static_cast<int>(MusicList.size()));
    MusicPlayer->Play(MusicList[static_cast<size_t>(i)]);
}

void AudioManager::VideoPlayStart() {
    if (!MusicPlayer) return;
    // The earlier volume is not remembered, and the restore always sets 1.0. Music at 0.4 is
    // therefore left alone, and the cleared flag makes VideoPlayCancel do nothing.
    if (MusicPlayer->Vol() < 1.0f) {
        musicIsOn = false;
        return;
    }
    musicIsOn = true;
    MusicPlayer->SetVol(0);
}

void AudioManager::VideoPlayCancel() {
    if (!MusicPlayer || !musicIsOn) return;
    // The volume must come back first, because a player at volume 0 ignores Play and no clip would
    // start.
    MusicPlayer->SetVol(1.0f);
    PlayRandomMusic();
}

Result<AudioManager*> AudioManager::Create(Engine& engine) {
    // A restart of the client loads the first scene again; the sound carries on.
    if (AudioManager* live = Ins(); live && live->GetEngine() == &engine) return live;
    // The layout names these behaviours, so they are registered before it is built.
    RegisterAudioBehaviours();
    Result<Node*> node = Instantiate(engine, "UI/AudioManager");
    if (!node) return Fail(node.Error());
    auto* manager = (*node)->GetComponent<AudioManager>();
    if (!manager) {
        (*node)->Destroy();
        // The node was already built, so it is destroyed before failing and no unusable one stays
        // behind.
        return Fail("UI/AudioManager has no AudioManager");
    }
    engine.KeepAcrossScenes(*node);
    return manager;
}

void RegisterAudioBehaviours() {
    // Each name is checked on its own, so repeated calls are harmless and an earlier registration
    // under a name is kept.
    if (!IsBehaviourRegistered("AudioManager"))
        RegisterBehaviour("AudioManager", [] { return std::make_unique<AudioManager>(); });
    if (!IsBehaviourRegistered("AudioPlayer"))
        RegisterBehaviour("AudioPlayer", [] { return std::make_unique<AudioPlayer>(); });
    if (!IsBehaviourRegistered("AutoAudioBtn"))
        RegisterBehaviour("AutoAudioBtn", [] { return std::make_unique<AutoAudioBtn>(); });
    if (!IsBehaviourRegistered("PlaySfxOnEnable"))
        RegisterBehaviour("PlaySfxOnEnable", [] { return std::make_unique<PlaySfxOnEnable>(); });
}

}  // namespace ludo
