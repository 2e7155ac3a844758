/*
 * Keeps the player's profile and balances in the encrypted settings and changes them through
 * server requests. A balance change sends the difference, then stores the total from the answer
 * and redraws the money bar. Profile changes made here go through SaveMyInfo, which writes me_ and
 * then raises the event. Answers can arrive after the module is gone, so their callbacks hold a
 * copy of alive_ and test it before touching the module. OnFrame must run regularly for callbacks
 * queued by DelayCallback to be called.
 */
#include "economy/player/PlayerModule.h"

#include <charconv>
#include <exception>
#include <string>
#include <utility>

#include "foundation/config/Defines.h"
#include "foundation/host/Client.h"
#include "foundation/log/Log.h"
#include "foundation/prefs/PlayerPrefsAES.h"
#include "foundation/time/TimeSource.h"
#include "online/protocol/Actions.h"
#include "online/session/NetworkModule.h"

namespace ludo {
namespace {

constexpr double FirstCheckSeconds = 0.2;
constexpr double CheckAgainSeconds = 0.1;

double Now() { return TimeSources::Clock().Now(); }

// A total from the server's answer; nothing when it is not an integer (the balance then stays).
std::optional<int32_t> Total(const RPCResp& resp) {
    // An answer without Ret is treated like one that is not an integer.
    std::optional<int32_t> v = resp.Ret ? resp.Ret->GetInt() : std::nullopt;
    if (!v) Log::Error(resp.Req->Action + " 回复不是整数");
    return v;
}

}  // namespace

NetworkModule* PlayerModule::Network() const {
    return Client::Ins ? Client::Ins->Get<NetworkModule>(ModuleSlot::Network) : nullptr;
}

void PlayerModule::Init(Callback cb) {
    ReadMyInfo();
    if (cb) cb();
}

// ---- Stored state ----------------------------------------------------------------------------

int32_t PlayerModule::Coin() { return PlayerPrefsAES::GetInt(Defines::PlayerCoins, 0); }
void PlayerModule::SetCoin(int32_t value) { PlayerPrefsAES::SetInt(Defines::PlayerCoins, value); }
int32_t PlayerModule::Diamond() { return PlayerPrefsAES::GetInt(Defines::PlayerDiamonds, 0); }
void PlayerModule::SetDiamond(int32_t value) { PlayerPrefsAES::SetInt(Defines::PlayerDiamonds, value); }

int64_t PlayerModule::LastWatchADTimeStamp() {
    std::string text = PlayerPrefsAES::GetString(Defines::LastWatchADTime, "");
    int64_t v = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    // The whole text must be one number that fits: empty text, "12x" and a value too large for 64
    // bits all give 0.
    return ec == std::errc() && end == text.data() + text.size() ? v : 0;
}
void PlayerModule::SetLastWatchADTimeStamp(int64_t value) {
    PlayerPrefsAES::SetString(Defines::LastWatchADTime, std::to_string(value));
}
int64_t PlayerModule::TodayCoinReward() { return PlayerPrefsAES::GetLong(Defines::TodayCoinReward, 0); }
void PlayerModule::SetTodayCoinReward(int64_t value) { PlayerPrefsAES::SetLong(Defines::TodayCoinReward, value); }

void PlayerModule::SetMe(PlayerInfo info) {
    me_ = std::move(info);
    SaveMyInfo();
}

void PlayerModule::ReadMyInfo() {
    JObjectPtr stored;
    try {
        stored = JObject::OptParse(PlayerPrefsAES::GetString(Defines::SettingPlayerInfo, ""));
    } catch (const std::exception& e) {
        // A value that no longer decrypts is as good as none.
        Log::Error(std::string("PlayerInfo 读取失败: ") + e.what());
        // With an empty object each read below falls back to its default, such as ID -1 and avatar
        // 2.
        stored = JObject::New();
    }
    const JTokenPtr d = stored;
    PlayerInfo info;
    info.ID = d["id"]->OptInt(-1);
    info.Name = d["name"]->OptString(Services().Text("MOD_PLAYER_READ_MINE"));
    // A picture link is not a number: the built-in avatar stands in until the next login.
    info.Avatar = JToken::Create(d["avatar"]->OptInt(2));
    info.Exp = d["exp"]->OptInt(0);
    info.Country = d["country"]->OptInt(0);
    // VIP comes only from the server (login, purchase), never from the store.
    info.IsVIP = false;
    // SetMe writes the profile back and raises EventMineInfoChanged, so Init raises the event
    // before its own callback runs.
    SetMe(std::move(info));
}

void PlayerModule::SaveMyInfo() {
    PlayerPrefsAES::SetString(Defines::SettingPlayerInfo, me_.ToJson()->ToString());
    // Raised after the write, so a listener that reads the settings finds the new profile.
    EventMineInfoChanged.Trigger();
}

// ---- Server changes --------------------------------------------------------------------------

void PlayerModule::WatchAD(std::function<void(bool)> onDone) {
    // The lambdas keep the flag itself alive through this copy; the destructor sets it to false,
    // which tells them that this no longer exists.
    auto alive = alive_;
    Services().ShowVideo(
        "Default", [this, alive] {
            if (*alive) Services().VideoPlayStart();
        },
        [this, alive, onDone = std::move(onDone)](JObjectPtr result) {
            if (!*alive) return;
            // Runs even if the video never started: the default ShowVideo calls finish(nullptr) at
            // once, which leads here and then to onDone(false).
            Services().VideoPlayCancel();
            if (!Services().BoardPlaysLocalAi()) Services().Stat("观看广告");
            bool earned = result && JTokenPtr(result)["Status"]->OptBool(false);
            if (onDone) onDone(earned);
        });
}

// Unlike ChangeDiamonds, this checks no balance before sending, and onDone has no way to report a
// failure: it simply does not run.
void PlayerModule::ChangeCoins(int32_t value, std::function<void()> onDone) {
    NetworkModule* net = Network();
    if (!net) return;
    JObjectPtr p = JObject::New();
    p->Add("coin", value);
    net->Req(std::string(Actions::UserChangeCoins), p, false,
             [this, alive = alive_, onDone = std::move(onDone)](const RPCResp& resp) {
                 if (!*alive || !resp.Success()) return;
                 std::optional<int32_t> total = Total(resp);
                 if (!total) return;
                 // The server's total replaces the stored one; adding value locally would miss
                 // changes made elsewhere.
                 SetCoin(*total);
                 Services().RefreshMoney();
                 if (onDone) onDone();
             },
             true);
}

void PlayerModule::ChangeDiamonds(int32_t value, std::function<void(bool)> onDone) {
    // Widened to 64 bits so that the sum cannot overflow. With 15 diamonds, -20 gives -5 and is
    // refused, while -15 gives 0 and is sent. The check uses the stored copy, so the server still
    // has the last word.
    if (int64_t(Diamond()) + value < 0) {
        if (onDone) onDone(false);
        return;
    }
    NetworkModule* net = Network();
    if (!net) return;
    JObjectPtr p = JObject::New();
    p->Add("diamond", value);
    net->Req(std::string(Actions::UserChangeDiamonds), p, false,
             [this, alive = alive_, onDone = std::move(onDone)](const RPCResp& resp) {
                 if (!*alive || !resp.Success()) return;
                 std::optional<int32_t> total = Total(resp);
                 if (!total) return;
                 SetDiamond(*total);
                 Services().RefreshMoney();
                 if (onDone) onDone(true);
             },
             true);
}

void PlayerModule::RemoveAD(std::function<void()> onDone) {
    NetworkModule* net = Network();
    if (!net) return;
    net->Req(std::string(Actions::UserRemoveAD), JObject::New(), false,
             [this, alive = alive_, onDone = std::move(onDone)](const RPCResp& resp) {
                 if (!*alive || !resp.Success()) return;
                 Services().Stat("购买去广告");
                 // Set before SaveMyInfo so that listeners to its event already see it. ReadMyInfo
                 // resets the flag to false.
                 me_.IsVIP = true;
                 Services().Alert(Services().Text("REMOVE_AD_SUCCEED"));
                 SaveMyInfo();
                 Services().RefreshMainMenu();
                 if (onDone) onDone();
             });
}

// ---- Waiting for the session -----------------------------------------------------------------

void PlayerModule::DelayCallback(std::function<void()> cb) {
    // The first check waits even when the session is already connected, so cb never runs inside
    // this call.
    waiting_.push_back({Now() + FirstCheckSeconds, std::move(cb)});
}

void PlayerModule::OnFrame() {
    if (waiting_.empty()) return;
    double now = Now();
    NetworkModule* net = Network();
    // The order matters, as each test guards the next from a null pointer. The result is taken
    // once and holds for all callbacks of this frame.
    bool ready = net && net->Ws && net->Ws->IsConnected() && net->IsLogin();
    // Callbacks may wait again; they join the list for a later frame.
    std::vector<Waiting> due;
    // Due entries leave waiting_ before any callback runs, because a callback that calls
    // DelayCallback appends to waiting_ and could invalidate the iterators of this loop.
    for (auto it = waiting_.begin(); it != waiting_.end();) {
        if (it->due <= now) {
            due.push_back(std::move(*it));
            it = waiting_.erase(it);
        } else {
            ++it;
        }
    }
    for (auto& w : due) {
        if (!ready) {
            Log::Info("Wait For ReConnect");
            // Counted from this frame, not from the missed time: a callback queued at 10.0 is
            // checked at about 10.2, then 10.3, and a long frame causes no burst of checks.
            waiting_.push_back({now + CheckAgainSeconds, std::move(w.cb)});
            continue;
        }
        Log::Info("Connect CallBack");
        // The remaining entries exist only in the local list by now, so an exception that escaped
        // would lose them.
        try {
            if (w.cb) w.cb();
        } catch (const std::exception& e) {
            Log::Error(std::string("DelayCallback 回调发生异常: ") + e.what());
        }
    }
}

}  // namespace ludo
