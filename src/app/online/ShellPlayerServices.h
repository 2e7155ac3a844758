#pragma once
// The player module's screens, sound, advertising and analytics on the desktop program's shell.
#include "economy/player/PlayerServices.h"

namespace ludo {

class ShellPlayerServices : public PlayerServices {
public:
    static ShellPlayerServices& Ins();

    std::string Text(std::string_view key) override;
    void Alert(const std::string& text) override;
    void RefreshMoney() override;
    void RefreshMainMenu() override;
    void ShowVideo(const std::string& placement, std::function<void()> start,
                   std::function<void(JObjectPtr)> finish) override;
    void VideoPlayStart() override;
    void VideoPlayCancel() override;
    void Stat(const std::string& name) override;
    bool BoardPlaysLocalAi() override;
};

}  // namespace ludo
