#pragma once
// The gate in front of everything that needs the game server: the action runs once the player is
// online and logged in.
//
//   ConnectDialog::Show([] { OpenOnlineLobby(); }, false);
//
// Without a reachable network the "NET_DISABLE" alert says so and the action never runs. Logged in
// already, the action runs at once, before Show returns. Otherwise the dialog shows that it is
// connecting, over a backdrop that blocks the screen below, and asks the session for a login: a
// successful login answer closes it and runs the action once; a login that gets no account, or a
// connection that fails meanwhile, closes it and drops the action. The player may give up at any
// time (its cancel and close buttons, the back key): the action is dropped then too.
#include <functional>
#include <string>
#include <vector>

#include "foundation/host/ClientEvent.h"
#include "ui/stack/UIBehaviour.h"
#include "ui/stack/UIGroup.h"

namespace ludo {

class Button;
class Props;

class ConnectDialog : public UIBehaviour, public UIShowArgs<ConnectDialog, UIAction, bool> {
public:
    static inline const std::vector<std::string> UINames = {"UI/AlphaBGBlock", "UI/ConnectDialog"};

    Button* btnClose = nullptr;
    Button* btnCancel = nullptr;
    // The action to run once the player is logged in; empty once it ran or was dropped.
    UIAction onConnect;

    // `isAuto` asks the account provider for an automatic visitor login. The dialog's group when it
    // opened; null when it did not (alert shown, action run, or no screen stack).
    static UIGroupPtr Show(UIAction onConnect, bool isAuto);

    void OnUIShowArgs(UIAction onConnect, bool isAuto);
    void OnUIClose() override;
    void Configure(Props& props) override;

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    void OnConnect(const ClientEvent&, const EventArgs&);
    void OnLoginFail(const ClientEvent&, const EventArgs&);
    void OnDisconnect(const ClientEvent&, const EventArgs&);
    void Listen(bool on);
    // Closes this dialog's own group, when it is still the top one.
    void Close();
    bool listening_ = false;
};

}  // namespace ludo
