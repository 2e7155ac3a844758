/*
 * Sends the clip to the effects player whenever the component is enabled; with no live audio
 * manager, that enabling stays silent.
 */
#include "ui/audio/PlaySfxOnEnable.h"

#include "engine/Layout.h"
#include "ui/audio/AudioManager.h"
#include "ui/audio/AudioPlayer.h"

namespace ludo {

void PlaySfxOnEnable::Configure(Props& props) { clip = props.String("clip"); }

void PlaySfxOnEnable::OnEnable() {
    if (AudioManager* audio = AudioManager::Ins(); audio && audio->SfxPlayer) audio->SfxPlayer->Play(clip);
}

}  // namespace ludo
