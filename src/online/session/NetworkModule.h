#pragma once
// The logged-in session with the game server, and the one entry point for requests:
//
//     auto* net = Client::Ins->Get<NetworkModule>(ModuleSlot::Network);
//     JObjectPtr p = JObject::New();
//     p->Add("mode", 0);
//     p->Add("bet", 100);
//     net->Req("Desk.Join", p, true, [](const RPCResp& r) {
//         if (!r.Success()) return;  // the player has already seen why
//         auto desk = std::make_shared<DeskInfo>(r.Ret->AsObject());
//     });
//
// The module connects when the host is ready and logs in on every connection: "User.Reconnect" while
// it holds a session token, "User.Login" while it holds an account provider's login data, else
// "User.Online" as a guest. A lost connection keeps the token, so the client's own reconnection logs
// in again and brings the player back to an unfinished table; a kill or a logout drops it.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "foundation/host/BaseModule.h"
#include "foundation/host/ClientEvent.h"
#include "online/protocol/RPCMessage.h"
#include "online/session/SessionAccount.h"
#include "online/session/SessionScreens.h"
#include "online/ws/WsClient.h"

namespace ludo {

class SessionPlayer;

class NetworkModule : public BaseModule {
public:
    // The address the shipped build names: the game server on this machine.
    static constexpr std::string_view DefaultURL = "ws://127.0.0.1:10020/";

    // Raised after every successful login answer, with or without a token.
    static inline const ClientEvent EvtConnect;
    // Raised on every lost connection and every failed attempt.
    static inline const ClientEvent EvtDisconnect;
    // Raised when a login the player asked for got nothing from the account provider.
    static inline const ClientEvent EvtLoginFail;

    // The game server's endpoint; read by Init.
    std::string URL{DefaultURL};
    std::unique_ptr<WsClient> Ws;
    // The session token of the last login answer; none before the first and after a kill or logout.
    std::optional<std::string> Token;
    // False until the first successful login answer of this run, true from then on.
    bool ReConnect = false;
    // The account provider's login data, sent once with "User.Login" and then dropped.
    JObjectPtr LoginData;

    NetworkModule() = default;
    ~NetworkModule() override;
    NetworkModule(const NetworkModule&) = delete;
    NetworkModule& operator=(const NetworkModule&) = delete;

    // Not owned; nullptr gives the do-nothing defaults back. Set before Init.
    void SetScreens(SessionScreens* screens) { screens_ = screens; }
    void SetAccount(SessionAccount* account) { account_ = account; }
    SessionScreens& Screens() { return screens_ ? *screens_ : defaultScreens_; }

    // Makes the client (automatic reconnection and heartbeat on, logging by the configuration's Log
    // flag) and completes at once; nothing is connected yet.
    void Init(Callback cb) override;
    // Connects: the game is online from start-up on, logged in or not.
    void Ready() override;
    // Closes the connection and lets the client go.
    void Destroy() override;
    // Once a frame, on the frame loop: the client's transport events, sends, time-outs, heartbeat.
    void OnFrame() override;

    // The server has accepted a login on the current connection.
    bool IsLogin() const { return isLogin_; }

    // Every request to the game server. `block` shows the wait indicator while it is open. onDone
    // (may be empty) gets the outcome exactly once. Logged in: a failure is shown as a toast first
    // (the server's text, or the texts for a lost connection and a time-out). Logged out: nothing is
    // sent and onDone gets a failure at once, without a toast.
    void Req(std::string action, JObjectPtr param, bool block, OnRPCResp onDone, bool allowRetry = false);

    // A login the player asked for (the connect dialog): through the account provider.
    void LoginGame(bool autoVisitor);
    // The account was logged out: the token goes, the connection closes for good, back to the menu.
    void OnLogout();

    // The colour and stake of the table just joined, kept for bringing the table back after a
    // relaunch: the desk record names no colour, and the stake stands in when it names none. The
    // lobby calls it on every join.
    static void StoreTableChoice(int colorIndex, int bet);

private:
    void OnConnected();
    void OnClosed();
    void OnServerKill(const std::string& reason);
    void PreCheck(std::function<void()> next);
    void Login();
    void OnLogin(const RPCResp& resp);
    void Resume(bool afterReconnect);
    void LeaveTable();
    void ShowWait();
    void HideWait();
    SessionAccount& Account() { return account_ ? *account_ : defaultAccount_; }
    SessionPlayer* Player() const;

    bool isLogin_ = false;
    bool isInLogin_ = false;
    int openWaits_ = 0;  // shown wait indicators of requests still open
    SessionScreens* screens_ = nullptr;
    SessionAccount* account_ = nullptr;
    SessionScreens defaultScreens_;
    SessionAccount defaultAccount_;
    // Checked by answers of the account provider that may come after the module is gone.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace ludo
