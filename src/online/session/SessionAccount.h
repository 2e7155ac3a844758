#pragma once
// What the network session needs from the device and the account provider, filled by the platform
// layer (native bridge, account login). The defaults suit a desktop without a store account: package
// type "desktop", a device id made once and kept in the encrypted settings, and no account login.
#include <functional>
#include <string>

#include "foundation/json/JToken.h"

namespace ludo {

class SessionAccount {
public:
    virtual ~SessionAccount() = default;

    // NativeModule.GetPkgType.
    virtual std::string PkgType();
    // NativeModule.GetDeviceID: the same text for the whole installation.
    virtual std::string DeviceID();
    // LoginModule.Login: `done` gets the provider's login data, or an empty reference when it gives
    // none, exactly once and on the frame loop (it may be at once).
    virtual void Login(bool autoVisitor, std::function<void(JObjectPtr)> done) { done(nullptr); }
    // Whether an account provider stands behind Login. Without one, a login the player asks for is
    // the guest login of the connect sequence, so a desktop player is never left unable to log in.
    virtual bool HasProvider() { return false; }
};

}  // namespace ludo
