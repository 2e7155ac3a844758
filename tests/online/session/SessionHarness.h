#pragma once
// A client host with the real network session and player module, screens and account provider that
// record what the session asked of them, and a frame loop run in real time against a server on
// loopback.
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "economy/player/PlayerModule.h"
#include "foundation/config/ClientConfig.h"
#include "foundation/core/TempDir.h"
#include "foundation/host/Client.h"
#include "foundation/prefs/PlayerPrefs.h"
#include "online/session/NetworkModule.h"

namespace ludo::testing {

using namespace std::chrono_literals;

struct RecordingScreens : SessionScreens {
    int waitsShown = 0, waitsHidden = 0, menuReturns = 0, menuRefreshes = 0, fades = 0;
    std::vector<std::string> toasts, alerts;
    bool controller = false, onlineBoard = false;
    std::vector<DeskInfoPtr> resumed;
    struct Restore {
        DeskInfoPtr desk;
        int colorIndex, bet;
    };
    std::vector<Restore> restored;

    void ShowWait() override { ++waitsShown; }
    void HideWait() override { ++waitsHidden; }
    void Toast(const std::string& text) override { toasts.push_back(text); }
    void Alert(const std::string& text) override { alerts.push_back(text); }
    std::string Text(std::string_view key) override {
        std::string text(1, '<');
        text.append(key);
        text.push_back('>');
        return text;
    }
    void BackToMainMenu() override { ++menuReturns; }
    void RefreshMainMenu() override { ++menuRefreshes; }
    void FadeOutIn(double seconds, std::function<void()> atCover) override {
        ++fades;
        atCover();
    }
    bool HasGameController() override { return controller; }
    bool BoardShowsOnlineGame() override { return onlineBoard; }
    void ResumeTable(const DeskInfoPtr& desk) override { resumed.push_back(desk); }
    void RestoreTable(const DeskInfoPtr& desk, int colorIndex, int bet) override {
        restored.push_back({desk, colorIndex, bet});
    }
};

// Answers every account login with `data` (an empty reference: no account); `provider` false is a
// desktop without an account provider.
struct ScriptedAccount : SessionAccount {
    JObjectPtr data;
    bool provider = true;
    int logins = 0;
    bool HasProvider() override { return provider; }
    std::vector<bool> autoVisitor;
    void Login(bool visitor, std::function<void(JObjectPtr)> done) override {
        ++logins;
        autoVisitor.push_back(visitor);
        done(data);
    }
};

class SessionHost {
public:
    RecordingScreens screens;
    ScriptedAccount account;
    NetworkModule* net = nullptr;
    PlayerModule* player = nullptr;
    int connects = 0, disconnects = 0, loginFails = 0, profileSaves = 0;

    // Starts a host whose session talks to `url`; `canAutoLogin` is the native configuration's flag.
    void Start(const std::string& url, bool canAutoLogin = false) {
        auto config = std::make_unique<ClientConfig>();
        config->CanAutoLogin = canAutoLogin;
        Client* host = Client::Create(std::move(config));
        Client::SetModuleFactory(ModuleSlot::Network, [this, url] {
            auto m = std::make_unique<NetworkModule>();
            m->URL = url;
            m->SetScreens(&screens);
            m->SetAccount(&account);
            return m;
        });
        Client::SetModuleFactory(ModuleSlot::Player, [] { return std::make_unique<PlayerModule>(); });
        bool inited = false;
        host->Init([&] {
            inited = true;
            // Listeners go on the bus once it exists, as screens do when they open.
            NetworkModule::EvtConnect.Register(Listener::Bind(this, "c", [this](auto&, auto&) { ++connects; }));
            NetworkModule::EvtDisconnect.Register(Listener::Bind(this, "d", [this](auto&, auto&) { ++disconnects; }));
            NetworkModule::EvtLoginFail.Register(Listener::Bind(this, "f", [this](auto&, auto&) { ++loginFails; }));
            PlayerModule::EventMineInfoChanged.Register(
                Listener::Bind(this, "p", [this](auto&, auto&) { ++profileSaves; }));
        });
        net = host->Get<NetworkModule>(ModuleSlot::Network);
        player = host->Get<PlayerModule>(ModuleSlot::Player);
        if (!inited || !net || !player) throw std::runtime_error("host did not start");
    }

    // The host goes away as at the end of a run of the program.
    void Stop() {
        if (Client::Ins) Client::Ins->Destroy();
        Client::ReleaseDestroyed();
        Client::ResetModuleFactories();
        net = nullptr;
        player = nullptr;
    }
    ~SessionHost() { Stop(); }

    // Runs frames until `done` or the time limit.
    bool Pump(const std::function<bool()>& done, std::chrono::milliseconds limit = 10s) {
        auto end = std::chrono::steady_clock::now() + limit;
        while (!done()) {
            if (std::chrono::steady_clock::now() >= end) return false;
            Frame();
        }
        return true;
    }
    void PumpFor(std::chrono::milliseconds span) {
        auto end = std::chrono::steady_clock::now() + span;
        while (std::chrono::steady_clock::now() < end) Frame();
    }

private:
    void Frame() {
        if (Client::Ins) Client::Ins->Update();
        std::this_thread::sleep_for(2ms);
    }
};

}  // namespace ludo::testing
