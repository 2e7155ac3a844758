#include "ui/audio/AudioPlayer.h"

#include <algorithm>
#include <cmath>

#include "engine/Engine.h"
#include "engine/Layout.h"
#include "foundation/prefs/PlayerPrefs.h"

namespace ludo {
namespace {
// A hand-edited or damaged settings file must not make a player louder than full or negative.
float ClampVol(float vol) { return std::isfinite(vol) ? std::clamp(vol, 0.0f, 1.0f) : 0.0f; }
}  // namespace

void AudioPlayer::Configure(Props& props) {
    saveKey = props.String("saveKey", saveKey);
    defalutVol = props.Float("defalutVol", defalutVol);
    loop = props.Bool("loop", loop);
    if (saveKey.empty()) props.Fail("AudioPlayer needs a saveKey");
}

void AudioPlayer::Awake() {
    Engine* engine = GetEngine();
    if (!engine) return;
    source_ = engine->GetAudio().CreateSource(loop);
    vol_ = ClampVol(PlayerPrefs::GetFloat(saveKey, defalutVol));
    source_->SetVolume(vol_);
}

void AudioPlayer::SetVol(float vol) {
    vol_ = ClampVol(vol);
    if (source_) source_->SetVolume(vol_);
    PlayerPrefs::SetFloat(saveKey, vol_);
}

void AudioPlayer::Play(std::string_view clipPath) {
    // Checked before loading: a muted player does not even read the file.
    if (!(vol_ > 0) || !source_ || clipPath.empty()) return;
    if (auto clip = GetEngine()->GetResources().LoadClip(clipPath)) Play(*clip);
}

void AudioPlayer::Play(const AudioClip& clip) {
    if (!(vol_ > 0) || !source_ || clip.file.empty()) return;
    if (source_->Loop())
        source_->Play(clip);
    else
        source_->PlayOneShot(clip);
}

}  // namespace ludo
