/*
 * Answers the running game's requests by passing them to the shell's text, tip, sound, avatar and
 * tutorial code. Where the sound player or the tutorial is absent, the calls do nothing or return
 * a neutral value, so a game can run without them. Its own addition is a delayed restart after a
 * win.
 */
#include "ui/start/ShellGameServices.h"

#include "engine/Engine.h"
#include "engine/Node.h"
#include "engine/ui/Image.h"
#include "foundation/log/Log.h"
#include "game/Ludo.h"
#include "ui/audio/AudioManager.h"
#include "ui/audio/AudioPlayer.h"
#include "ui/dialogs/CommonTip.h"
#include "ui/guide/GuideModule.h"
#include "ui/localization/LocalizedUtil.h"
#include "ui/profile/AvatarManager.h"
#include "ui/start/GameBoard.h"

namespace ludo {

ShellGameServices& ShellGameServices::Ins() {
    // Checked on each call, so Use takes effect at once and Use(nullptr) brings the shell's own
    // services back.
    if (override_) return *override_;
    static ShellGameServices services;
    return services;
}

std::string ShellGameServices::Localize(std::string_view key, std::string_view arg0) {
    return arg0.empty() ? LocalizedUtil::T(key) : LocalizedUtil::T(key, arg0);
}

void ShellGameServices::SetAvatar(Node* image, const JTokenPtr& avatar) {
    if (!image || !avatar) return;
    AvatarManager::Ins().SetAvatarForImage(image->GetComponent<Image>(), avatar, false);
}

void ShellGameServices::ShowTip(const std::string& text) { CommonTip::Show(text); }

bool ShellGameServices::PlaySfx(std::string_view clipPath) {
    AudioManager* audio = AudioManager::Ins();
    if (!audio || !audio->SfxPlayer) return false;
    audio->SfxPlayer->Play(clipPath);
    return true;
}

void ShellGameServices::ShowGameOver(int winIndex) {
    Log::Info("Player " + std::to_string(winIndex) + " wins");
    GameBoard* board = GameBoard::Ins;
    Engine* engine = board ? board->GetEngine() : nullptr;
    if (!engine) return;
    // Drops a restart still pending, so two wins reported close together give one restart, timed
    // from the later. The callback looks up board and game again, as either may be gone after the
    // delay.
    tasks_.CancelAll();
    engine->Tasks().After(&tasks_, restartSeconds, [] {
        if (GameBoard::Ins)
            if (Ludo* ludo = Ludo::Ins()) ludo->RestartGame();
    });
}

bool ShellGameServices::IsGuiding() {
    GuideModule* g = GuideModule::Ins();
    return g && g->IsGuiding;
}

int ShellGameServices::GuideStep() {
    GuideModule* g = GuideModule::Ins();
    // -1 stands for no tutorial module.
    return g ? g->Step : -1;
}

// Without a host there is no tutorial to run.
bool ShellGameServices::IsGuideEnd() {
    GuideModule* g = GuideModule::Ins();
    return !g || g->IsEnd;
}

void ShellGameServices::StartGameGuide() {
    GuideModule* g = GuideModule::Ins();
    Ludo* game = Ludo::Ins();
    if (g && game) g->StartGameGuide(*game);
}

}  // namespace ludo
