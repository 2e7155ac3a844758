// The audio players on SDL_mixer through the dummy driver, with the packaged sounds.
#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/Audio.h"
#include "engine/Engine.h"
#include "engine/sdl/SdlBackend.h"
#include "foundation/core/TempDir.h"
#include "foundation/prefs/PlayerPrefs.h"
#include "ui/audio/AudioManager.h"
#include "ui/audio/AudioPlayer.h"

namespace ludo {
namespace {

// Walks one AudioManager through a track change, two effects back to back, a video's start and
// cancel, and a muted effect. The steps share its players, so each begins from the state the last
// one left.
TEST(DesktopAudio, PlayersDriveTheMixerAndKeepTheirRules) {
    // The final 0 keeps a driver already set in the environment; both must be set before the
    // backend is built.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    testing::TempDir dir;
    PlayerPrefs::SetDataDir(dir / "data");
    {
        SdlOptions o;
        o.width = 200;
        o.height = 300;
        o.hidden = true;
        o.software = true;
        SdlBackend backend(o);
        ASSERT_TRUE(backend.Ok());
        Engine engine(backend);
        Result<AudioManager*> made = AudioManager::Create(engine);
        ASSERT_TRUE(made) << made.Error();
        engine.Tick();
        AudioManager& audio = **made;

        audio.PlayRandomMusic();
        AudioSource* music = audio.MusicPlayer->Source();
        if (!music->IsPlaying()) GTEST_SKIP() << "no mixer here, not even the dummy driver";
        std::string first = music->ClipPath();
        // The first track is random, so the other one is picked: after music_menu this plays
        // music_game, and the path must differ.
        audio.MusicPlayer->Play(first == "Audio/music_menu" ? "Audio/music_game" : "Audio/music_menu");
        EXPECT_NE(music->ClipPath(), first);
        EXPECT_TRUE(music->IsPlaying());

        audio.SfxPlayer->Play("Audio/sfx_fly");
        audio.SfxPlayer->Play("Audio/sfx_in_home");
        EXPECT_TRUE(audio.SfxPlayer->Source()->IsPlaying());

        audio.VideoPlayStart();
        EXPECT_TRUE(music->IsPlaying()) << "silenced, not stopped";
        EXPECT_FLOAT_EQ(music->Volume(), 0);
        audio.VideoPlayCancel();
        EXPECT_FLOAT_EQ(music->Volume(), 1);
        EXPECT_TRUE(music->IsPlaying());

        audio.SfxPlayer->SetVol(0);
        // An earlier effect may still be sounding, which would make the check below fail whatever
        // the muted Play does.
        audio.SfxPlayer->Source()->Stop();
        audio.SfxPlayer->Play("Audio/click");
        EXPECT_FALSE(audio.SfxPlayer->Source()->IsPlaying()) << "a muted player starts nothing";
    }
    // Runs after the block has destroyed the engine, then the backend.
    PlayerPrefs::SetDataDir("");
}

}  // namespace
}  // namespace ludo
