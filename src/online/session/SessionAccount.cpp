#include "online/session/SessionAccount.h"

#include <random>

#include "foundation/config/Defines.h"
#include "foundation/prefs/PlayerPrefsAES.h"

namespace ludo {

std::string SessionAccount::PkgType() { return "desktop"; }

std::string SessionAccount::DeviceID() {
    if (auto kept = PlayerPrefsAES::GetString(Defines::SettingUDID)) return *kept;
    // Made once per installation; the guest account belongs to it.
    std::random_device rd;
    static constexpr char kHex[] = "0123456789abcdef";
    std::string id;
    for (int i = 0; i < 32; ++i) id += kHex[rd() % 16];
    PlayerPrefsAES::SetString(Defines::SettingUDID, id);
    return id;
}

}  // namespace ludo
