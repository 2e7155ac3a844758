/*
 * Ties a click sound to the button on the same node, from Awake until OnDestroy.
 */
#include "ui/audio/AutoAudioBtn.h"

#include "engine/Layout.h"
#include "engine/ui/Button.h"
#include "ui/audio/AudioManager.h"
#include "ui/audio/AudioPlayer.h"

namespace ludo {

void AutoAudioBtn::Configure(Props& props) { AudioClipPath = props.String("AudioClipPath", AudioClipPath); }

void AutoAudioBtn::Awake() {
    auto* button = GetComponent<Button>();
    if (!button) return;
    listener_ = button->AddListener([this] {
        // The manager is looked up at each click, so the button may wake before it exists.
        if (AudioManager* audio = AudioManager::Ins(); audio && audio->SfxPlayer) audio->SfxPlayer->Play(AudioClipPath);
    });
}

void AutoAudioBtn::OnDestroy() {
    // The listener captures this component, so it must not outlive it on the button.
    if (auto* button = GetComponent<Button>(); button && listener_) button->RemoveListener(listener_);
    listener_ = 0;
}

}  // namespace ludo
