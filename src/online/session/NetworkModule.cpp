/*
 * Keeps a connection to the game server logged in and passes requests, answers and table recovery
 * between the socket client, the account provider, the player record and the screens. Init builds
 * the client, Ready connects it and OnFrame drives it. A new connection runs OnConnected, PreCheck
 * and Login, and the answer reaches OnLogin, which may go on to Resume. Token and LoginData decide
 * which login is sent, isLogin_ gates Req, and isInLogin_ is set while the account provider is
 * being asked. Callbacks that may come late hold a copy of alive_, which Destroy turns false.
 */
#include "online/session/NetworkModule.h"

#include <exception>
#include <utility>

#include "foundation/config/ClientConfig.h"
#include "foundation/config/Defines.h"
#include "foundation/host/Client.h"
#include "foundation/json/JsonException.h"
#include "foundation/log/Log.h"
#include "foundation/prefs/PlayerPrefsAES.h"
#include "online/protocol/Actions.h"
#include "online/protocol/Envelope.h"
#include "online/session/SessionPlayer.h"

namespace ludo {
namespace {

// The blackout that hides the board while it is rebuilt after a reconnection.
constexpr double ResumeFadeSeconds = 0.6;

// What a login answer sets on the player, read in full before anything changes, so a mistyped
// member leaves the player as it was.
struct LoginProfile {
    int32_t coin, diamond, id, exp, country;
    std::string name;
    JTokenPtr avatar;
    bool vip;

    // country and vip are optional and default to 0 and false; the As calls throw on a missing or
    // mistyped member, and avatar is kept as whatever token is there.
    explicit LoginProfile(const JTokenPtr& r)
        : coin(r["coin"]->AsInt()),
          diamond(r["diamond"]->AsInt()),
          id(r["id"]->AsInt()),
          exp(r["exp"]->AsInt()),
          country(r["country"]->OptInt(0)),
          name(r["name"]->AsString()),
          avatar(r["avatar"]),
          vip(r["vip"]->OptBool(false)) {}
};

}  // namespace

// Open wait indicators are hidden through Screens(), so a screens object passed to SetScreens must
// outlive this module or its Destroy call.
NetworkModule::~NetworkModule() { Destroy(); }

SessionPlayer* NetworkModule::Player() const {
    return Client::Ins ? dynamic_cast<SessionPlayer*>(Client::Ins->Module(ModuleSlot::Player)) : nullptr;
}

void NetworkModule::Init(Callback cb) {
    Ws = WsClient::Create();
    Ws->URL = URL;
    Ws->AutoReconnect = true;
    Ws->AutoPing = true;
    Ws->WriteLog = Client::Ins && Client::Ins->Config && Client::Ins->Config->Log;
    // These handlers capture this without alive_; Destroy clears them before it closes the client.
    Ws->OnConnected.Add([this] { OnConnected(); });
    Ws->OnClosed.Add([this] { OnClosed(); });
    Ws->OnServerKill.Add([this](const std::string& reason) { OnServerKill(reason); });
    if (cb) cb();
}

void NetworkModule::Ready() {
    if (Ws) Ws->Connect();
}

void NetworkModule::Destroy() {
    if (!Ws) return;
    // Nothing the closing connection completes reaches screens that are going away too; the wait
    // indicators of requests that will never complete go now.
    *alive_ = false;
    while (openWaits_ > 0) HideWait();
    // Cleared before Close, so the closing raises no OnClosed here and EvtDisconnect stays silent;
    // isLogin_ is therefore reset by hand below.
    Ws->OnConnected.Clear();
    Ws->OnClosed.Clear();
    Ws->OnServerKill.Clear();
    Ws->Close();
    Ws.reset();
    isLogin_ = false;
}

void NetworkModule::OnFrame() {
    if (Ws) Ws->Update();
}

// ---- Requests --------------------------------------------------------------------------------

void NetworkModule::ShowWait() {
    // Counted so that Destroy can hide exactly the indicators whose requests are still open.
    ++openWaits_;
    Screens().ShowWait();
}

void NetworkModule::HideWait() {
    if (openWaits_ == 0) return;
    --openWaits_;
    Screens().HideWait();
}

void NetworkModule::Req(std::string action, JObjectPtr param, bool block, OnRPCResp onDone, bool allowRetry) {
    if (block) ShowWait();
    if (isLogin_ && Ws) {
        // The wait indicator is already up, so an answer that comes at once still finds a count to
        // take down. On an answer the indicator goes first, then a failure is toasted, then onDone
        // runs.
        Ws->Req(std::move(action), std::move(param),
                [this, block, onDone = std::move(onDone), alive = alive_](const RPCResp& resp) {
                    // Must come first, because everything after it uses this; an answer after
                    // Destroy is dropped, onDone included.
                    if (!*alive) return;
                    if (block) HideWait();
                    if (!resp.Success()) {
                        const std::string& e = *resp.Error;
                        if (e == WsClient::ERR_OFFLINE)
                            Screens().Toast(Screens().Text("MOD_NETWORK_START_4"));
                        else if (e == WsClient::ERR_TIMEOUT)
                            Screens().Toast(Screens().Text("request_timeout"));
                        else
                            Screens().Toast(e);
                    }
                    if (onDone) onDone(resp);
                },
                allowRetry);
        return;
    }
    // Logged out: nothing goes out, and the caller decides what to show.
    bool connected = Ws && Ws->IsConnected();
    // This request is never sent; it only gives the failed outcome something to refer to, with -1
    // as its ID.
    auto req = RPCReq::Make(-1, std::move(action), std::move(param));
    RPCResp resp(req, Screens().Text(connected ? "MOD_NETWORK_START_3" : "MOD_NETWORK_START_4"), nullptr);
    if (block) HideWait();
    if (!onDone) return;
    // As for an answer from the server: a callback's fault is logged, not passed to the caller.
    try {
        onDone(resp);
    } catch (const std::exception& e) {
        Log::Error(std::string("RPC回调发生异常 ") + e.what());
    }
}

void NetworkModule::StoreTableChoice(int colorIndex, int bet) {
    PlayerPrefsAES::SetInt(Defines::SettingColorIndex, colorIndex);
    PlayerPrefsAES::SetInt(Defines::SettingMyBet, bet);
}

// ---- Login -----------------------------------------------------------------------------------

void NetworkModule::OnConnected() {
    PreCheck([this] { Login(); });
}

void NetworkModule::PreCheck(std::function<void()> next) {
    bool canAutoLogin = Client::Ins && Client::Ins->Config && Client::Ins->Config->CanAutoLogin;
    // When the provider is already being asked, next leads to Login, which returns at once; the
    // provider's callback then does the login on this connection.
    if (Token || LoginData || isInLogin_ || !canAutoLogin) {
        next();
        return;
    }
    isInLogin_ = true;
    Account().Login(false, [this, next = std::move(next), alive = alive_](JObjectPtr data) {
        if (!*alive) return;
        // Cleared before next, since Login returns early while it is set. If data is null, Login
        // falls through to "User.Online".
        isInLogin_ = false;
        LoginData = std::move(data);
        next();
    });
}

void NetworkModule::Login() {
    if (isInLogin_ || isLogin_ || !Ws) return;
    JObjectPtr p = JObject::New();
    p->Add("pkgType", Account().PkgType());
    std::string_view action;
    // The token wins when both are held, so LoginData is used only without one.
    if (Token) {
        action = Actions::UserReconnect;
        SessionPlayer* player = Player();
        p->Add("id", player ? player->Me().ID : -1);
        p->Add("token", *Token);
        p->Add("lang", Screens().LanguageName());
    } else if (LoginData) {
        action = Actions::UserLogin;
        p->Add("udid", Account().DeviceID());
        p->Add("data", LoginData);
        p->Add("lang", Screens().LanguageName());
    } else {
        action = Actions::UserOnline;
        p->Add("udid", Account().DeviceID());
    }
    // Sent through the client directly: this module's own Req refuses while isLogin_ is false.
    Ws->ReqNow(std::string(action), p, [this, alive = alive_](const RPCResp& resp) {
        if (*alive) OnLogin(resp);
    });
}

void NetworkModule::LoginGame(bool autoVisitor) {
    if (isInLogin_ || isLogin_ || !Ws) return;
    // Connecting is enough here: PreCheck lets a held token straight through to Login, which sends
    // "User.Reconnect".
    if (Token && !Ws->IsConnected()) {
        Ws->Connect();
        return;
    }
    if (!Account().HasProvider()) {
        // No token, no login data: the connect sequence sends "User.Online" with this device's id.
        if (Ws->IsConnected())
            Login();
        else
            Ws->Connect();
        return;
    }
    isInLogin_ = true;
    Account().Login(autoVisitor, [this, alive = alive_](JObjectPtr data) {
        // This also covers the untested use of Ws below, as Destroy resets Ws only after turning
        // alive_ false.
        if (!*alive) return;
        isInLogin_ = false;
        if (!data) {
            Screens().Toast(Screens().Text("MOD_NETWORK_LOGIN_4"));
            EvtLoginFail.Trigger();
            return;
        }
        // A login sent before the provider was asked may have been accepted meanwhile; that
        // session stands and the new data is dropped.
        if (isLogin_) return;
        LoginData = std::move(data);
        if (Ws->IsConnected())
            Login();
        else
            Ws->Connect();
    });
}

void NetworkModule::OnLogin(const RPCResp& resp) {
    if (!resp.Success()) {
        // A lost connection is retried by the next connect sequence; a refusal starts over.
        if (resp.IsNetErr) return;
        LoginData = nullptr;
        Token.reset();
        Screens().Toast(Screens().Text("MOD_NETWORK_LOGIN_4") + ": " + *resp.Error);
        return;
    }
    // A success without a value still needs a token object for the lookups below.
    const JTokenPtr ret = resp.Ret ? resp.Ret : JToken::Create(nullptr);
    std::optional<std::string> token = ret["token"]->GetString();
    std::optional<LoginProfile> profile;
    if (token) {
        try {
            profile.emplace(ret);
        } catch (const std::exception& e) {
            // An answer the client cannot read logs nobody in and changes nothing.
            Log::Error(std::string("登录回复格式异常: ") + e.what());
            return;
        }
    }
    LoginData = nullptr;
    // The old value is kept because it tells a relaunch from a reconnection: the first success
    // passes false to Resume, the second and later ones pass true.
    bool wasReconnect = ReConnect;
    ReConnect = true;
    if (token) {
        isLogin_ = true;
        Token = token;
        Log::Info("登录结果: " + Envelope::MaskedText(ret));
        // profile holds a value whenever token does, so it is read without a test.
        if (SessionPlayer* player = Player()) {
            player->SetCoin(profile->coin);
            player->SetDiamond(profile->diamond);
            PlayerInfo& me = player->Me();
            me.ID = profile->id;
            me.Name = profile->name;
            me.Avatar = profile->avatar;
            me.Exp = profile->exp;
            me.IsVIP = profile->vip;
            me.Country = profile->country;
            player->SaveMyInfo();
        }
    } else {
        isLogin_ = false;
    }
    Log::Info("已登录到服务器");
    // Raised after the player and isLogin_ are updated, so listeners see the new state and can
    // send requests when a token came.
    EvtConnect.Trigger();
    Screens().RefreshMainMenu();
    if (ret["desk"]->IsValid()) {
        Resume(wasReconnect);
        return;
    }
    // The table the board shows is gone.
    if (Screens().BoardShowsOnlineGame()) Screens().BackToMainMenu();
}

// ---- Unfinished tables -----------------------------------------------------------------------

void NetworkModule::Resume(bool afterReconnect) {
    // After a reconnection only a board still in place is refreshed; with no game controller there
    // is nothing to bring back.
    if (afterReconnect && !Screens().HasGameController()) return;
    Req(std::string(Actions::DeskResume), nullptr, true, [this, afterReconnect, alive = alive_](const RPCResp& resp) {
        if (!*alive) return;
        DeskInfoPtr desk;
        if (resp.Success()) {
            try {
                if (!resp.Ret) throw JInvalidTypeException("desk record missing");
                desk = std::make_shared<DeskInfo>(resp.Ret->AsObject());
                // A failed seat check is thrown to share the handling of a malformed record: it is
                // logged and desk stays empty.
                if (Result<> seats = CheckSeats(*desk); !seats) throw JInvalidTypeException(seats.Error());
            } catch (const std::exception& e) {
                Log::Error(std::string("Desk.Resume 回复格式异常: ") + e.what());
                desk.reset();
            }
        }
        if (afterReconnect) {
            // The table cannot be shown again, so the server is told that the player leaves it
            // before the menu returns.
            if (!desk) {
                LeaveTable();
                Screens().BackToMainMenu();
                return;
            }
            Screens().FadeOutIn(ResumeFadeSeconds, [this, desk, alive] {
                // Tested again because the fade calls back later, when the module may have been
                // destroyed.
                if (*alive) Screens().ResumeTable(desk);
            });
            return;
        }
        if (!desk) return;
        Log::Info("重新打开APP恢复上个未结束对局");
        // The desk record names no colour: it was stored at the join, like the stake, which the
        // server's record gives more surely when it has one (the join may have been elsewhere).
        int colorIndex = PlayerPrefsAES::GetInt(Defines::SettingColorIndex, 0);
        // With 50 stored, a record naming 100 gives 100 and a record naming 0 gives 50; with
        // nothing stored either, the stake is 0.
        int bet = desk->bet > 0 ? desk->bet : PlayerPrefsAES::GetInt(Defines::SettingMyBet, 0);
        Log::Info("恢复游戏开始");
        Screens().RestoreTable(desk, colorIndex, bet);
    });
}

void NetworkModule::LeaveTable() {
    // Bypasses this module's Req, so no toast or wait indicator appears and isLogin_ is not
    // required. The empty callback matters: a request without one counts as a push, not a "Req".
    if (Ws) Ws->Req(std::string(Actions::DeskLeave), JObject::New(), [](const RPCResp&) {}, false);
}

// ---- Connection ends -------------------------------------------------------------------------

void NetworkModule::OnClosed() {
    // Set before the event, so a listener that calls Req gets the logged-out failure at once.
    isLogin_ = false;
    EvtDisconnect.Trigger();
}

void NetworkModule::OnServerKill(const std::string& reason) {
    // Without the token, the next connection cannot send "User.Reconnect" for the killed session.
    Token.reset();
    LeaveTable();
    Screens().BackToMainMenu();
    Screens().Alert(reason);
}

void NetworkModule::OnLogout() {
    // Dropped before Close, so whatever the closing sets off already finds no token.
    Token.reset();
    if (Ws) Ws->Close();
    Screens().BackToMainMenu();
}

}  // namespace ludo
