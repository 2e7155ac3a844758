#pragma once
// What the player module asks of the screens, sound, advertising and analytics layers. Every method
// has a do-nothing default (a text is its key; no video is ever shown, so none is rewarded).
#include <functional>
#include <string>
#include <string_view>

#include "foundation/json/JToken.h"

namespace ludo {

class PlayerServices {
public:
    virtual ~PlayerServices() = default;

    // The localised text of a key (LocalizedUtil.T).
    virtual std::string Text(std::string_view key) { return std::string(key); }
    virtual void Alert(const std::string& text) {}
    // Redraws the money bar if it is open (MoneyUI.Refresh).
    virtual void RefreshMoney() {}
    // Redraws the main menu if it is open (MainBoard.Refresh).
    virtual void RefreshMainMenu() {}
    // A rewarded video of the placement (AdsModule.ShowVideo): start when it begins playing, finish
    // with the native answer (an empty reference when there is none), each at most once.
    virtual void ShowVideo(const std::string& placement, std::function<void()> start,
                           std::function<void(JObjectPtr)> finish) {
        finish(nullptr);
    }
    // The music pauses while a video plays (AudioManager.VideoPlayStart / VideoPlayCancel).
    virtual void VideoPlayStart() {}
    virtual void VideoPlayCancel() {}
    // A named usage event (StatEvent).
    virtual void Stat(const std::string& name) {}
    // The game board is open with a game against the computer.
    virtual bool BoardPlaysLocalAi() { return false; }
};

}  // namespace ludo
