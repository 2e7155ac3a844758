// The three players, their stored volumes and the video rule, on the headless backend's record of
// what it was asked to play.
#include <gtest/gtest.h>

#include <map>
#include <optional>

#include "engine/Audio.h"
#include "engine/Layout.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/headless/HeadlessDriver.h"
#include "foundation/core/TempDir.h"
#include "foundation/prefs/PlayerPrefs.h"
#include "ui/audio/AudioManager.h"
#include "ui/audio/AudioPlayer.h"
#include "ui/audio/AutoAudioBtn.h"
#include "ui/audio/PlaySfxOnEnable.h"

namespace ludo {
namespace {

using testing::TempDir;

// Checks the audio manager and its music, effect and voice players by reading back what the
// headless backend recorded as played. Make builds the manager on the fixture's engine, the tests
// then play clips or change volumes, and Played and Last look up the resulting records. Volumes go
// through PlayerPrefs, which the fixture points at a temporary folder, so a test can reload them
// or open a second engine to stand for a new run. The record grows through a test unless
// ClearPlayed is called, so the counts are cumulative.
class Audio : public ::testing::Test {
protected:
    Audio() {
        PlayerPrefs::SetDataDir(dir / "data");
        RegisterAudioBehaviours();
    }
    ~Audio() override { PlayerPrefs::SetDataDir(""); }

    // The packaged manager, as the program makes it.
    AudioManager* Make() {
        // A failed Create only marks the test as failed and yields nullptr here, so callers assert
        // on the pointer before using it.
        Result<AudioManager*> m = AudioManager::Create(d.GetEngine());
        EXPECT_TRUE(m) << m.Error();
        d.Step();
        return m.ValueOr(nullptr);
    }
    const std::vector<HeadlessBackend::Played>& Played() { return d.Backend().PlayedClips(); }
    // The last time a clip was asked for, if it was.
    std::optional<HeadlessBackend::Played> Last(const std::string& path) {
        // Later matches overwrite earlier ones. The result is a copy, so its stopped flag is as it
        // was at the time of the call; ask after the event under test.
        std::optional<HeadlessBackend::Played> found;
        for (const auto& p : Played())
            if (p.path == path) found = p;
        return found;
    }

    TempDir dir;
    HeadlessDriver d{400, 400};
};

TEST_F(Audio, EachPlayerStartsAtItsOwnStoredVolume) {
    struct Case {
        const char* what;
        std::map<std::string, float> stored;
        float music, sfx, voice;
    };
    // In the third case 7 is brought down to 1 and -2 up to 0, while 0.5 is within range and
    // stays.
    const Case cases[] = {
        {"nothing stored: the default", {}, 1, 1, 1},
        {"each key its own", {{"MusicVol", 0.0f}, {"SfxVol", 0.25f}}, 0, 0.25f, 1},
        {"out of range is kept to 0..1", {{"MusicVol", 7.0f}, {"SfxVol", -2.0f}, {"VoiceVol", 0.5f}}, 1, 0, 0.5f},
        {"the plain default key is nobody's", {{"Vol", 0.0f}}, 1, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PlayerPrefs::DeleteAll();
        for (const auto& [key, value] : c.stored) PlayerPrefs::SetFloat(key, value);
        // Each case needs its own engine: a second Create on the same engine returns the existing
        // manager, which has already read its volumes.
        HeadlessDriver driver{400, 400};
        Result<AudioManager*> m = AudioManager::Create(driver.GetEngine());
        ASSERT_TRUE(m) << m.Error();
        driver.Step();
        EXPECT_FLOAT_EQ((*m)->MusicPlayer->Vol(), c.music);
        EXPECT_FLOAT_EQ((*m)->SfxPlayer->Vol(), c.sfx);
        EXPECT_FLOAT_EQ((*m)->VoicePlayer->Vol(), c.voice);
        // The stored volume must also reach the engine's audio source, not just the player's own
        // value.
        EXPECT_FLOAT_EQ((*m)->MusicPlayer->Source()->Volume(), c.music);
    }
}

TEST_F(Audio, AVolumeIsStoredAtOnceAndSurvivesARestart) {
    AudioManager* m = Make();
    ASSERT_NE(m, nullptr);
    m->SfxPlayer->SetVol(0.0f);
    m->MusicPlayer->SetVol(0.5f);
    PlayerPrefs::Reload();  // what a new run reads from the file
    EXPECT_FLOAT_EQ(PlayerPrefs::GetFloat("SfxVol", -1), 0.0f);
    EXPECT_FLOAT_EQ(PlayerPrefs::GetFloat("MusicVol", -1), 0.5f);
    // No volume lies below 0, so the fallback -1 proves that the key was never written: setting
    // two players leaves the third's key alone.
    EXPECT_FLOAT_EQ(PlayerPrefs::GetFloat("VoiceVol", -1), -1);

    Result<AudioManager*> same = AudioManager::Create(d.GetEngine());
    EXPECT_TRUE(same && *same == m) << "one manager for the whole run";

    // A second engine stands for the next run. It has no manager yet, so Create builds one that
    // reads the stored values.
    HeadlessDriver again{400, 400};
    Result<AudioManager*> next = AudioManager::Create(again.GetEngine());
    ASSERT_TRUE(next) << next.Error();
    again.Step();
    EXPECT_FLOAT_EQ((*next)->SfxPlayer->Vol(), 0.0f);
    EXPECT_FLOAT_EQ((*next)->MusicPlayer->Vol(), 0.5f);
    EXPECT_FLOAT_EQ((*next)->VoicePlayer->Vol(), 1.0f);
}

TEST_F(Audio, EffectsOverlapAndMusicReplacesItself) {
    AudioManager* m = Make();
    ASSERT_NE(m, nullptr);
    m->SfxPlayer->Play("Audio/sfx_fly");
    m->SfxPlayer->Play("Audio/sfx_in_home");
    // Both records are taken after the second Play, so the checks below see whether it cut the
    // first clip.
    auto fly = Last("Audio/sfx_fly"), home = Last("Audio/sfx_in_home");
    ASSERT_TRUE(fly && home);
    EXPECT_FALSE(fly->loop);
    EXPECT_TRUE(d.Backend().IsVoicePlaying(fly->voice)) << "a one-shot is not cut by the next";
    EXPECT_TRUE(d.Backend().IsVoicePlaying(home->voice));

    m->MusicPlayer->Play("Audio/music_menu");
    m->MusicPlayer->Play("Audio/music_game");
    auto menu = Last("Audio/music_menu"), game = Last("Audio/music_game");
    ASSERT_TRUE(menu && game);
    EXPECT_TRUE(game->loop);
    EXPECT_TRUE(menu->stopped) << "the looping player holds one clip";
    EXPECT_TRUE(d.Backend().IsVoicePlaying(game->voice));
    EXPECT_EQ(m->MusicPlayer->Source()->ClipPath(), "Audio/music_game");
}

TEST_F(Audio, AMutedPlayerOrAMissingClipStartsNothing) {
    AudioManager* m = Make();
    ASSERT_NE(m, nullptr);
    m->SfxPlayer->Play("Audio/no_such_clip");
    m->SfxPlayer->Play("");
    // Neither an unknown path nor an empty one may leave a record.
    EXPECT_TRUE(Played().empty());

    m->SfxPlayer->Play("Audio/sfx_dice_roll");
    auto rolling = Last("Audio/sfx_dice_roll");
    ASSERT_TRUE(rolling);
    // The dice clip is already playing here. Volume 0 blocks new starts, so the three calls after
    // it add nothing and the record stays at one entry.
    m->SfxPlayer->SetVol(0);
    m->MusicPlayer->SetVol(0);
    m->SfxPlayer->Play("Audio/click");
    m->MusicPlayer->Play("Audio/music_menu");
    m->PlayRandomMusic();
    EXPECT_EQ(Played().size(), 1u) << "a muted player does not even start clips";
    EXPECT_TRUE(d.Backend().IsVoicePlaying(rolling->voice)) << "muting does not stop what already plays";
}

TEST_F(Audio, AVideoSilencesOnlyFullMusicAndGivesItBack) {
    struct Case {
        float before;
        float during;
        bool musicAfter;  // a music clip starts when the video ends
        float after;
    };
    const Case cases[] = {
        {1.0f, 0.0f, true, 1.0f},
        {0.5f, 0.5f, false, 0.5f},
        {0.0f, 0.0f, false, 0.0f},  // muted before the video: its end does not unmute
    };
    AudioManager* m = Make();
    ASSERT_NE(m, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.before);
        m->MusicPlayer->SetVol(c.before);
        m->VideoPlayStart();
        // musicIsOn remembers that the music was at full volume and has been silenced. With 1.0 it
        // is true and the end restores 1.0; with 0.5 it is false and the volume is left as it was.
        EXPECT_EQ(m->musicIsOn, c.before >= 1.0f);
        EXPECT_FLOAT_EQ(m->MusicPlayer->Vol(), c.during);
        // The volume during the video is stored too, so in the first case a reload at this point
        // reads 0.
        PlayerPrefs::Reload();  // the game quits while the video plays
        EXPECT_FLOAT_EQ(PlayerPrefs::GetFloat("MusicVol", -1), c.during);

        // Clears the record so that only clips started by the end of the video are counted.
        d.Backend().ClearPlayed();
        m->VideoPlayCancel();
        EXPECT_FLOAT_EQ(m->MusicPlayer->Vol(), c.after);
        bool music = false;
        // Either track will do, as the choice is random. The loop flag tells music from effects.
        for (const auto& p : Played()) music |= p.loop && (p.path == "Audio/music_menu" || p.path == "Audio/music_game");
        EXPECT_EQ(music, c.musicAfter);
    }
}

TEST_F(Audio, RandomMusicComesFromTheWholeList) {
    AudioManager* m = Make();
    ASSERT_NE(m, nullptr);
    std::map<std::string, int> picked;
    // An even choice between two tracks gives about 100 each in 200 draws, with a standard
    // deviation near 7. The bound of 60 is more than five deviations away, so chance alone will
    // hardly fail it.
    for (int i = 0; i < 200; ++i) {
        m->PlayRandomMusic();
        ++picked[m->MusicPlayer->Source()->ClipPath()];
    }
    ASSERT_EQ(picked.size(), 2u);
    EXPECT_GT(picked["Audio/music_menu"], 60);
    EXPECT_GT(picked["Audio/music_game"], 60);

    // With an empty list there is nothing to pick, and the call must return without starting a
    // clip.
    m->MusicList.clear();
    d.Backend().ClearPlayed();
    m->PlayRandomMusic();
    EXPECT_TRUE(Played().empty());
}

TEST_F(Audio, ButtonsAndScreensPlayTheirEffects) {
    AudioManager* m = Make();
    ASSERT_NE(m, nullptr);
    // Ok names no clip and is expected to play "Audio/click", Coin names its own, and Won starts
    // inactive so that its effect waits for activation.
    Result<Node*> screen = InstantiateText(d.GetEngine(), R"({"name": "Screen", "children": [
      {"name": "Ok", "size": [200, 100], "components": [{"type": "Image"}, {"type": "Button"}, {"type": "AutoAudioBtn"}]},
      {"name": "Coin", "pos": [0, 150], "size": [200, 100],
       "components": [{"type": "Image"}, {"type": "Button"}, {"type": "AutoAudioBtn", "AudioClipPath": "Audio/sfx_coin"}]},
      {"name": "Won", "active": false, "components": [{"type": "PlaySfxOnEnable", "clip": "Audio/sfx_win"}]}
    ]})", "Screen");
    ASSERT_TRUE(screen) << screen.Error();
    d.Step();
    // Looping plays are left out, so music cannot be counted as an effect.
    auto count = [&](const std::string& path) {
        int n = 0;
        for (const auto& p : Played()) n += p.path == path && !p.loop;
        return n;
    };
    ASSERT_TRUE(d.Tap("Screen/Ok"));
    ASSERT_TRUE(d.Tap("Screen/Coin"));
    EXPECT_EQ(count("Audio/click"), 1);
    EXPECT_EQ(count("Audio/sfx_coin"), 1);

    Node* won = d.Find("Screen/Won");
    EXPECT_EQ(count("Audio/sfx_win"), 0) << "an inactive screen plays nothing";
    // Every activation plays the effect again, so two rounds give two plays. The steps between let
    // the engine run each change.
    for (int i = 0; i < 2; ++i) {
        won->SetActive(true);
        d.Step();
        won->SetActive(false);
        d.Step();
    }
    EXPECT_EQ(count("Audio/sfx_win"), 2);

    // The record is not cleared, so the counts 1 and 2 below are the earlier plays and show that
    // muting added none.
    m->SfxPlayer->SetVol(0);
    ASSERT_TRUE(d.Tap("Screen/Ok"));
    won->SetActive(true);
    d.Step();
    EXPECT_EQ(count("Audio/click"), 1);
    EXPECT_EQ(count("Audio/sfx_win"), 2);
}

TEST_F(Audio, AManagerWithoutItsPlayersIsRefused) {
    // This manager names no VoicePlayer and gives M to the other two roles. The second text fails
    // on its empty saveKey.
    Result<Node*> bad = InstantiateText(d.GetEngine(), R"({"name": "A", "components": [
      {"type": "AudioManager", "MusicPlayer": "M", "SfxPlayer": "M"}],
      "children": [{"name": "M", "components": [{"type": "AudioPlayer", "saveKey": "X"}]}]})", "A");
    EXPECT_FALSE(bad);
    Result<Node*> noKey = InstantiateText(d.GetEngine(), R"({"name": "P", "components": [
      {"type": "AudioPlayer", "saveKey": ""}]})", "P");
    EXPECT_FALSE(noKey);
    // A refused screen must not leave a half-built manager behind as the current one.
    EXPECT_EQ(AudioManager::Ins(), nullptr);
}

}  // namespace
}  // namespace ludo
