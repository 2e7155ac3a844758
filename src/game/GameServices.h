#pragma once
// What the running game asks of the rest of the program: the network session, the player's
// balances, the native bridge, the tutorial, the dialogs and the settings. One interface with
// do-nothing defaults, so the game runs on its own (offline, tests, the simulator) and each area
// overrides what it provides.
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "foundation/json/JToken.h"

namespace ludo {

class DeskPlayerInfo;
class Node;

// A request or push from the server as the game reads it: the action ("Game.OnDice") and its
// parameters ("P"). Handlers read the parameters strictly (AsInt), so a missing member raises.
struct GameReq {
    std::string Action;
    JObjectPtr Param;
};

// The outcome of a request the game sent.
struct GameResp {
    bool Success = false;
    JTokenPtr Ret;     // the result ("P"); may be a JNone token
    JObjectPtr Extra;  // the answer's "EX" object; null when it has none
};

class GameServices {
public:
    using RespFn = std::function<void(const GameResp&)>;
    virtual ~GameServices() = default;

    // --- network session
    virtual bool IsLogin() { return false; }
    // Sends a request; onDone (may be empty) is called exactly once with the outcome.
    virtual void Req(std::string_view action, JObjectPtr param, bool block, RespFn onDone, bool allowRetry) {}

    // --- player balances
    virtual int64_t Diamond() { return 0; }
    virtual void SetDiamond(int64_t value) {}
    virtual void AddCoin(int64_t delta) {}

    // --- sound
    // Plays an effect ("Audio/sfx_token_move") on the effects player; false when nobody took it,
    // and the game then plays it itself.
    virtual bool PlaySfx(std::string_view clipPath) { return false; }

    // --- device and settings
    virtual void Vibrator(int milliseconds, int strength) {}
    // A stored on/off setting ("SettingVibration", "SettingChat").
    virtual bool GetSettingBool(std::string_view key, bool def) { return def; }

    // --- tutorial
    virtual bool IsGuiding() { return false; }
    virtual int GuideStep() { return -1; }
    // The tutorial has been finished (or is not wanted); offline games then start without it.
    virtual bool IsGuideEnd() { return true; }
    virtual void StartGameGuide() {}

    // --- screens
    virtual void ShowGameOver(int winIndex) {}
    virtual void ResetChat() {}
    virtual void ShowTip(const std::string& text) {}
    virtual void ShowUserInfo(const DeskPlayerInfo& player) {}
    virtual void RefreshCheat() {}
    virtual void RefreshDiamond() {}
    // Draws a player's avatar (a built-in number or a picture link) into an image node.
    virtual void SetAvatar(Node* image, const JTokenPtr& avatar) {}

    // --- text
    // The localised text of a key filled with one argument; the key itself when no table is loaded.
    virtual std::string Localize(std::string_view key, std::string_view arg0 = {}) { return std::string(key); }

    // The services in force; never null (the do-nothing ones until Set is called).
    static GameServices& Current() { return current_ ? *current_ : Defaults(); }
    // Does not take ownership; nullptr restores the defaults.
    static void Set(GameServices* services) { current_ = services; }

private:
    static GameServices& Defaults();
    static inline GameServices* current_ = nullptr;
};

}  // namespace ludo
