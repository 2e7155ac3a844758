#pragma once
// The local player: profile, coins and diamonds, kept in the encrypted settings so that the menu
// shows them before any connection. The game server owns the balances: each answer that carries a
// total overwrites the local copy, and nothing else changes them except the stake and pot of an
// online game and the experience for a win.
//
//     auto* player = Client::Ins->Get<PlayerModule>(ModuleSlot::Player);
//     player->ChangeDiamonds(-20, [](bool ok) { if (!ok) ShowTooFewDiamonds(); });
//     PlayerModule::EventMineInfoChanged.Register(Listener::Of(this, &MoneyBar::OnMineInfoChanged));
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "economy/player/PlayerServices.h"
#include "foundation/host/BaseModule.h"
#include "foundation/host/ClientEvent.h"
#include "game/records/PlayerInfo.h"
#include "online/session/SessionPlayer.h"

namespace ludo {

class NetworkModule;

class PlayerModule : public BaseModule, public SessionPlayer {
public:
    // Raised every time the local profile is stored.
    static inline const ClientEvent EventMineInfoChanged;

    // Filled by the sign-in screen's requests; not stored.
    bool IsSign = false;
    int32_t SignDay = 0;

    PlayerModule() = default;
    ~PlayerModule() override { *alive_ = false; }
    PlayerModule(const PlayerModule&) = delete;
    PlayerModule& operator=(const PlayerModule&) = delete;

    // Not owned; nullptr gives the do-nothing defaults back.
    void SetServices(PlayerServices* services) { services_ = services; }

    // Reads the stored profile, then completes.
    void Init(Callback cb) override;
    // Once a frame: the pending DelayCallback checks.
    void OnFrame() override;

    PlayerInfo& Me() override { return me_; }
    // Replaces the profile and stores it at once.
    void SetMe(PlayerInfo info);

    // Read from and written to the encrypted settings on every call; nothing is kept in memory.
    static int32_t Coin();
    void SetCoin(int32_t value) override;
    static int32_t Diamond();
    void SetDiamond(int32_t value) override;
    // 0 when missing or not a number.
    static int64_t LastWatchADTimeStamp();
    static void SetLastWatchADTimeStamp(int64_t value);
    static int64_t TodayCoinReward();
    static void SetTodayCoinReward(int64_t value);

    // Loads the stored profile into Me (a damaged one gives the defaults) and stores it again.
    void ReadMyInfo();
    // Stores Me, then raises EventMineInfoChanged.
    void SaveMyInfo() override;

    // One rewarded video; onDone tells whether the reward was earned.
    void WatchAD(std::function<void(bool)> onDone);
    // Adds `value` (negative to spend) on the server; onDone only on success, with the new total stored.
    void ChangeCoins(int32_t value, std::function<void()> onDone = nullptr);
    // As ChangeCoins; onDone(false) at once, with nothing sent, when the balance would go negative.
    // Not called when the request fails.
    void ChangeDiamonds(int32_t value, std::function<void(bool)> onDone = nullptr);
    // Records the removal of advertisements on the server; the player becomes VIP.
    void RemoveAD(std::function<void()> onDone = nullptr);
    // Calls cb once the session is connected and logged in: first after 0.2 s, then every 0.1 s.
    void DelayCallback(std::function<void()> cb);

private:
    PlayerServices& Services() { return services_ ? *services_ : defaultServices_; }
    NetworkModule* Network() const;

    PlayerInfo me_;
    PlayerServices* services_ = nullptr;
    PlayerServices defaultServices_;
    struct Waiting {
        double due;
        std::function<void()> cb;
    };
    std::vector<Waiting> waiting_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace ludo
