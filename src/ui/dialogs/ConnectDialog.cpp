#include "ui/dialogs/ConnectDialog.h"

#include "engine/Layout.h"
#include "engine/ui/Button.h"
#include "foundation/host/Client.h"
#include "foundation/log/Log.h"
#include "online/session/NetworkModule.h"
#include "platform/native/NativeModule.h"
#include "ui/dialogs/CommonDialog.h"
#include "ui/dialogs/CommonTip.h"
#include "ui/localization/LString.h"
#include "ui/localization/LocalizedUtil.h"
#include "ui/start/ModMenu.h"

namespace ludo {
namespace {

NetworkModule* Net() { return Client::Ins ? Client::Ins->Get<NetworkModule>(ModuleSlot::Network) : nullptr; }

// An open connection is proof enough; otherwise the device's word, which never waits.
bool Reachable(const NetworkModule& net) {
    return (net.Ws && net.Ws->IsConnected()) || NativeModule::Ins().IsNetworkReachable();
}

}  // namespace

UIGroupPtr ConnectDialog::Show(UIAction onConnect, bool isAuto) {
    NetworkModule* net = Net();
    // A program without a game server session has nothing to connect to.
    if (!net || !Reachable(*net)) {
        CommonDialog::Alert(LocalizedUtil::T(LString::NET_DISABLE));
        return nullptr;
    }
    if (net->IsLogin()) {
        if (onConnect) onConnect();
        return nullptr;
    }
    if (!ModMenu::Ins) {
        Log::Error("ConnectDialog: no screen stack to open on");
        return nullptr;
    }
    return ModMenu::Ins->Overlay(UINames, {std::move(onConnect), isAuto});
}

void ConnectDialog::Configure(Props& props) {
    btnClose = props.Get<Button>("btnClose");
    btnCancel = props.Get<Button>("btnCancel");
    if (!btnClose || !btnCancel) props.Fail("ConnectDialog needs btnClose and btnCancel");
}

void ConnectDialog::Awake() {
    // Giving up drops the action; closing removes the listeners.
    for (Button* b : {btnClose, btnCancel}) b->AddListener([this] { Close(); });
}

void ConnectDialog::OnUIShowArgs(UIAction action, bool isAuto) {
    onConnect = std::move(action);
    Listen(true);
    // The account provider may answer at once (a desktop has none): the answer then closes the
    // dialog before it was ever drawn.
    if (NetworkModule* net = Net()) net->LoginGame(isAuto);
}

void ConnectDialog::OnUIClose() {
    Listen(false);
    onConnect = nullptr;
}

void ConnectDialog::OnDestroy() { Listen(false); }

void ConnectDialog::Listen(bool on) {
    if (on == listening_) return;
    listening_ = on;
    auto connect = Listener::Of(this, &ConnectDialog::OnConnect);
    auto fail = Listener::Of(this, &ConnectDialog::OnLoginFail);
    auto lost = Listener::Of(this, &ConnectDialog::OnDisconnect);
    if (on) {
        NetworkModule::EvtConnect.Register(connect);
        NetworkModule::EvtLoginFail.Register(fail);
        NetworkModule::EvtDisconnect.Register(lost);
    } else {
        NetworkModule::EvtConnect.Remove(connect);
        NetworkModule::EvtLoginFail.Remove(fail);
        NetworkModule::EvtDisconnect.Remove(lost);
    }
}

void ConnectDialog::OnConnect(const ClientEvent&, const EventArgs&) {
    if (!listening_) return;
    UIAction action = std::move(onConnect);
    onConnect = nullptr;
    Close();
    if (action) action();
}

void ConnectDialog::OnLoginFail(const ClientEvent&, const EventArgs&) {
    // The session has shown why.
    if (listening_) Close();
}

void ConnectDialog::OnDisconnect(const ClientEvent&, const EventArgs&) {
    // The attempt the login waits for failed: waiting on would only be the client's endless retry.
    if (!listening_) return;
    Close();
    CommonTip::Show(LocalizedUtil::T(LString::MOD_NETWORK_START_4));
}

void ConnectDialog::Close() {
    Listen(false);
    onConnect = nullptr;
    UIStack* stack = ModMenu::Ins;
    UIGroupPtr top = stack ? stack->TopGroup() : nullptr;
    if (!top) return;
    for (const UIItem& item : top->Items)
        if (item.Instance.Get() == GetNode()) {
            stack->Back(true);
            return;
        }
    // Something opened above it meanwhile: that stays; this one is left for the player to close,
    // its action gone.
    Log::Info("ConnectDialog: not on top, left open");
}

}  // namespace ludo
