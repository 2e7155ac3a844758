#pragma once
#include "engine/Tasks.h"
#include "game/GameServices.h"

namespace ludo {

// What the running game gets from the shell: texts from the language tables, notices as toasts,
// effects on the sound's effects player, the tutorial, avatars through the avatar manager, and
// (until the game-over dialog exists) a new game a moment after a win.
class ShellGameServices : public GameServices {
public:
    // The services in use: the shell's own, or the ones given to Use (which outlive the run).
    static ShellGameServices& Ins();
    static void Use(ShellGameServices* services) { override_ = services; }
    double restartSeconds = 3.0;

    std::string Localize(std::string_view key, std::string_view arg0) override;
    void ShowTip(const std::string& text) override;
    bool PlaySfx(std::string_view clipPath) override;
    void ShowGameOver(int winIndex) override;
    bool IsGuiding() override;
    int GuideStep() override;
    bool IsGuideEnd() override;
    void StartGameGuide() override;
    void SetAvatar(Node* image, const JTokenPtr& avatar) override;

private:
    TaskOwner tasks_;
    static inline ShellGameServices* override_ = nullptr;
};

}  // namespace ludo
