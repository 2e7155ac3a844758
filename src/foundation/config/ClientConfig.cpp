/*
 * Fills the application's settings from an encrypted packaged file, then lets the native side and
 * the service centre override or add to them. Load decrypts and parses the file and hands it to
 * Set, which also subscribes to the service centre. When the centre delivers its settings,
 * OnConfigInited merges them and emits OnChange. The centre is one set of callbacks shared by all
 * configurations, and it has to be in place before Set runs for that call to subscribe.
 */
#include "foundation/config/ClientConfig.h"

#include "foundation/config/PackageAssets.h"
#include "foundation/crypto/Crypto.h"
#include "foundation/crypto/DES.h"

namespace ludo {
namespace {
// A function-local static is built on first use, so callers do not depend on the initialisation
// order of other files.
ClientConfig::ServiceCentre& Centre() {
    static ClientConfig::ServiceCentre centre;
    return centre;
}
}  // namespace

ClientConfig::~ClientConfig() {
    // The subscribed callback captures this, so it must be dropped before the object is gone.
    if (unsubscribe_) unsubscribe_();
}

// A configuration that has already subscribed stays with the earlier centre, as Set does not
// subscribe twice.
void ClientConfig::SetServiceCentre(ServiceCentre centre) { Centre() = std::move(centre); }

std::unique_ptr<ClientConfig> ClientConfig::Load() {
    auto text = PackageAssets::ReadText("Config.json");
    // An unreadable file ends loading with an exception, so no half-filled configuration is
    // returned.
    if (!text) throw CryptoError("Build file " + PackageAssets::Path("Config.json") + " could not be read");
    std::string plain = DES::DefaultDecrypt(*text);
    auto config = std::make_unique<ClientConfig>();
    config->Set(JObject::OptParse(plain));
    return config;
}

void ClientConfig::Set(const JObjectPtr& data) {
    // Null data is treated as an empty object, so the fields below take their fallbacks.
    JObjectPtr d = data ? data : JObject::New();
    Version = d["Version"]->OptString("");
    VersionCode = d["VersionCode"]->OptInt(0);
    TVMode = d["TVMode"]->OptBool(false);
    Log = d["Log"]->OptBool(false);
    ShowFPS = d["ShowFPS"]->OptBool(false);
    DefaultShareURL = d["DefaultShareURL"]->OptString("");
    // The addresses and the ID from here on fall back to their present values, so calling Set
    // without them keeps them, while the fields above return to fixed defaults.
    GameServerURL = d["GameServerURL"]->OptString(GameServerURL);
    ServiceURL = d["ServiceURL"]->OptString(ServiceURL);
    AccountURL = d["AccountURL"]->OptString(AccountURL);
    AdsURL = d["AdsURL"]->OptString(AdsURL);
    ServiceAppID = d["ServiceAppID"]->OptString(ServiceAppID);
    // One subscription per configuration, dropped again when it goes away.
    if (!unsubscribe_ && Centre().SubscribeConfig)
        unsubscribe_ = Centre().SubscribeConfig([this](const JObjectPtr& config) { OnConfigInited(config); });
}

void ClientConfig::SetNativeConfig(const JObjectPtr& config) {
    if (!config) return;
    TypeName = config["TypeName"]->OptString(TypeName);
    // Only TypeName keeps its old value when absent. A flag missing from a later call is switched
    // off, so each call needs the full set.
    CanAutoLogin = config["CanAutoLogin"]->OptBool(false);
    SupportPay = config["SupportPay"]->OptBool(false);
    SupportQuit = config["SupportQuit"]->OptBool(false);
    SupportReview = config["SupportReview"]->OptBool(false);
    UseZuvo = config["UseZuvo"]->OptBool(false);
    IsRovidoda = config["IsRovidoda"]->OptBool(false);
    ZuvoAppID = config["ZuvoAppID"]->OptString("");
    NativeConfig = config;
}

void ClientConfig::OnConfigInited(const JObjectPtr& config) {
    if (config) {
        // Flags the delivered settings do not name keep their values.
        SupportIAP = config["SupportIAP"]->OptBool(SupportIAP);
        SupportFeedback = config["SupportFeedback"]->OptBool(SupportFeedback);
        SupportUserCenter = config["SupportUserCenter"]->OptBool(SupportUserCenter);
        SupportCDKey = config["SupportCDKey"]->OptBool(SupportCDKey);
        SupportQRCode = config["SupportQRCode"]->OptBool(SupportQRCode);
        SupportShare = config["SupportShare"]->OptBool(SupportShare);
        SupportLeaderboard = config["SupportLeaderboard"]->OptBool(SupportLeaderboard);
        if (Centre().CheckUpdateURL) CheckUpdateURL = Centre().CheckUpdateURL();
        if (Centre().FeedbackURL) FeedbackURL = Centre().FeedbackURL();
        // DefaultShareURL is already filled at this point, since Set subscribes only after reading
        // it.
        ShareURL = config["share_url"]->OptString(DefaultShareURL);
        AdHideTime = config["AdHideTime"]->OptArray(JArrayPtr());
        ServerConfig = config;
    }
    // Emitted for a null config too, so listeners hear of the result even when nothing was merged.
    OnChange.Emit();
}

// Writes just these three switches, so the result is not enough to rebuild the configuration
// through Set.
JObjectPtr ClientConfig::ToJson() const {
    JObjectPtr o = JObject::New();
    o->Add("TVMode", TVMode);
    o->Add("Log", Log);
    o->Add("ShowFPS", ShowFPS);
    return o;
}

}  // namespace ludo
