// The gate of the online entries on the packaged templates: what happens to the action with no
// network, logged in already, and for each way a login under the dialog ends; and that a closed
// dialog leaves nothing listening.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "foundation/host/EventModule.h"
#include "online/session/NetworkModule.h"
#include "platform/native/NativePluginBase.h"
#include "server/e2e/ServerProcess.h"
#include "ui/dialogs/CommonDialog.h"
#include "ui/dialogs/ConnectDialog.h"
#include "ui/localization/LString.h"
#include "ui/localization/LocalizedUtil.h"
#include "ui/support/ShellFixture.h"

namespace ludo {
namespace {

using namespace std::chrono_literals;

constexpr const char* kDialog = "ConnectDialog/Frame";
constexpr const char* kAlert = "CommonDialog/Frame/Content";

// A device whose reachability the test sets; every other method does nothing.
class ReachLayer : public NativePluginBase {
public:
    explicit ReachLayer(bool* reachable) : reachable_(reachable) {}
    void SetCallback(NativeReceiver*) override {}
    NativeArg Call(std::string_view, const NativeArgs&) override { return std::string(); }
    bool IsNetworkReachable() override { return *reachable_; }

private:
    bool* reachable_;
};

// An account provider that answers when the test says, or at once.
struct HeldAccount : SessionAccount {
    bool answerAtOnce = false;
    int logins = 0;
    std::function<void(JObjectPtr)> pending;
    bool HasProvider() override { return true; }
    void Login(bool, std::function<void(JObjectPtr)> done) override {
        ++logins;
        if (answerAtOnce)
            done(nullptr);
        else
            pending = std::move(done);
    }
    void AnswerNothing() {
        if (auto p = std::move(pending)) {
            pending = nullptr;
            p(nullptr);
        }
    }
};

class ConnectDialogTest : public testing::ShellFixture {
public:
    ConnectDialogTest() { NativePluginBase::Install(std::make_unique<ReachLayer>(&reachable)); }
    ~ConnectDialogTest() override {
        if (Client::Ins) Client::Ins->Destroy();
        NativePluginBase::Install(nullptr);
    }

    // A session on `url`; its connection is only driven by Pump, so nothing arrives unless asked.
    void StartWithSession(const std::string& url) {
        Client::SetModuleFactory(ModuleSlot::Network, [this, url] {
            auto m = std::make_unique<NetworkModule>();
            m->URL = url;
            m->SetAccount(&account);
            return m;
        });
        Start("en");
    }
    NetworkModule& Net() { return *Client::Ins->Get<NetworkModule>(ModuleSlot::Network); }
    size_t Listeners() const {
        EventModule* bus = Client::Ins->Event;
        return bus->Count(NetworkModule::EvtConnect) + bus->Count(NetworkModule::EvtLoginFail) +
               bus->Count(NetworkModule::EvtDisconnect);
    }
    bool Pump(const std::function<bool()>& done, std::chrono::milliseconds limit = 10s) {
        auto end = std::chrono::steady_clock::now() + limit;
        while (!done()) {
            if (std::chrono::steady_clock::now() >= end) return false;
            d.Step();
            Client::Ins->Update();
            std::this_thread::sleep_for(2ms);
        }
        return true;
    }

    bool reachable = true;
    HeldAccount account;
};

TEST_F(ConnectDialogTest, TheActionRunsOnlyAfterALoginAndNeverAfterTheDialogIsGone) {
    // Nothing listens there; the tests drive the session's events themselves.
    StartWithSession("ws://127.0.0.1:1/");
    struct Case {
        const char* name;
        bool answerAtOnce;
        std::function<void(ConnectDialogTest&)> end;  // how the login under the dialog ends
        int runs;
        const char* toastKey = nullptr;  // what the dialog itself tells the player
    };
    auto trigger = [](const ClientEvent& e) { return [&e](ConnectDialogTest&) { e.Trigger(); }; };
    auto tap = [](const char* path) { return [path](ConnectDialogTest& t) { ASSERT_TRUE(t.Tap(path)); }; };
    const Case cases[] = {
        {"login answer", false, trigger(NetworkModule::EvtConnect), 1},
        {"the account provider gives nothing", false, [](ConnectDialogTest& t) { t.account.AnswerNothing(); }, 0},
        {"the connection fails meanwhile", false, trigger(NetworkModule::EvtDisconnect), 0, "MOD_NETWORK_START_4"},
        {"cancel button", false, tap("ConnectDialog/Frame/BtnCancel"), 0},
        {"close button", false, tap("ConnectDialog/Frame/BtnClose"), 0},
        {"back key", false, [](ConnectDialogTest& t) { t.d.PressBack(); }, 0},
        // Closed while it was being opened; nothing of it stays.
        {"a provider that answers at once", true, [](ConnectDialogTest&) {}, 0},
    };
    const size_t groups = Groups();
    const size_t listeners = Listeners();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        account.answerAtOnce = c.answerAtOnce;
        int logins = account.logins;
        int runs = 0;
        ConnectDialog::Show([&] { ++runs; }, false);
        EXPECT_EQ(account.logins, logins + 1) << "the dialog asks for a login";
        if (!c.answerAtOnce) {
            d.Step();
            ASSERT_TRUE(Shown(kDialog));
            EXPECT_EQ(TextAt("ConnectDialog/Frame/Title/Text"), LocalizedUtil::T(LString::ConnectDialog_Frame_Title_Text));
            EXPECT_EQ(Groups(), groups + 1);
        }
        c.end(*this);
        EXPECT_EQ(Listeners(), listeners) << "a closed dialog listens to nothing";
        EXPECT_EQ(Groups(), groups);
        EXPECT_EQ(runs, c.runs);
        d.Step();
        EXPECT_FALSE(Shown(kDialog));
        NetworkModule::EvtConnect.Trigger();
        EXPECT_EQ(runs, c.runs) << "a later login runs nothing";
        if (c.toastKey) {
            EXPECT_EQ(TextAt("CommonTip/Content"), LocalizedUtil::T(c.toastKey));
        }
        account.AnswerNothing();  // the next case starts with no login under way
    }
}

TEST_F(ConnectDialogTest, WithoutANetworkOnlyTheAlertShows) {
    StartWithSession("ws://127.0.0.1:1/");
    reachable = false;
    int runs = 0;
    EXPECT_EQ(ConnectDialog::Show([&] { ++runs; }, false), nullptr);
    d.Step();
    EXPECT_EQ(TextAt(kAlert), LocalizedUtil::T(LString::NET_DISABLE));
    EXPECT_FALSE(Shown(kDialog));
    EXPECT_EQ(account.logins, 0) << "no login is tried";
    NetworkModule::EvtConnect.Trigger();
    EXPECT_EQ(runs, 0);
}

TEST_F(ConnectDialogTest, LoggedInTheActionRunsAtOnceWithoutADialog) {
    testing::ServerProcess server(dir / "ludo.db", {}, dir / "server.log");
    ASSERT_GT(server.Port(), 0);
    StartWithSession("ws://127.0.0.1:" + std::to_string(server.Port()) + "/");
    ASSERT_TRUE(Pump([&] { return Net().IsLogin(); }));
    // The connection itself shows the server is there, whatever the device last found out.
    reachable = false;
    const size_t groups = Groups();
    int runs = 0;
    ConnectDialog::Show([&] {
        ++runs;
        EXPECT_EQ(Groups(), groups) << "no dialog first";
    }, false);
    EXPECT_EQ(runs, 1) << "before Show returns";
    EXPECT_EQ(account.logins, 0);
}

}  // namespace
}  // namespace ludo
