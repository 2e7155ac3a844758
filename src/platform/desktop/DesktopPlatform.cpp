/*
 * Implements the native layer's methods for a Linux desktop: Call picks an action by method name
 * and returns direct values at once, while outcomes that a caller waits for are put in pending_.
 * Update, run each frame, counts down the advertisement, fires due notifications and then delivers
 * pending_ to the receiver. An advertisement and a test payment stay open as state between calls
 * until CloseAd, AnswerPayment or the countdown settles them. Notices for the player collect
 * separately until TakeNotices fetches them.
 */
#include "platform/desktop/DesktopPlatform.h"

#include "foundation/json/Json.h"
#include "foundation/log/Log.h"
#include "foundation/time/TimeSource.h"
#include "platform/http/HttpManager.h"

#include <sys/utsname.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace ludo {

namespace fs = std::filesystem;

namespace {

// Wraps text as one shell word. Nothing is expanded inside single quotes, so only the quote itself
// needs care: it closes the word, adds an escaped quote and opens it again, turning it's into
// 'it'\''s'. Text from callers must pass through here before it reaches std::system.
std::string Quoted(const std::string& s) {
    std::string out = "'";
    for (char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

bool OpenWithSystem(const std::string& url) {
    // The scheme is matched in lower case only, and other schemes are refused, so files or other
    // programs are not opened this way.
    if (url.rfind("http://", 0) != 0 && url.rfind("https://", 0) != 0) return false;
    // The trailing & makes the shell return at once, so true means that the command was launched,
    // not that a browser opened the page.
    return std::system(("xdg-open " + Quoted(url) + " >/dev/null 2>&1 &").c_str()) == 0;
}

bool NotifyWithSystem(const std::string& title, const std::string& message) {
    // Without a session bus the notification could not be delivered; false makes Update log the
    // text instead.
    if (!std::getenv("DBUS_SESSION_BUS_ADDRESS")) return false;
    if (std::system("command -v notify-send >/dev/null 2>&1") != 0) return false;
    return std::system(("notify-send " + Quoted(title) + " " + Quoted(message) + " >/dev/null 2>&1").c_str()) == 0;
}

// Text, Number and Flag read an argument by position and fall back to a default when it is missing
// or of another type, so a short argument list does not fail.
std::string Text(const NativeArgs& args, size_t i) {
    if (i < args.size())
        if (auto* s = std::get_if<std::string>(&args[i])) return *s;
    return {};
}
// The default of -1 suits callback ids: Answer ignores negative ids, so a missing id simply means
// that nobody is told.
int64_t Number(const NativeArgs& args, size_t i, int64_t def = -1) {
    if (i >= args.size()) return def;
    if (auto* v = std::get_if<int32_t>(&args[i])) return *v;
    if (auto* v = std::get_if<int64_t>(&args[i])) return *v;
    return def;
}
bool Flag(const NativeArgs& args, size_t i) {
    if (i < args.size())
        if (auto* b = std::get_if<bool>(&args[i])) return *b;
    return false;
}

std::string RandomId() {
    auto& r = TimeSources::Random();
    uint64_t a = r.NextU64(), b = r.NextU64();
    char text[40];
    // Lays out 32 hex digits as a version 4 UUID. The literal 4 is the version, and masking with
    // 0x3FFF before setting 0x8000 keeps the fourth group between 8000 and bfff: 0xFFFF becomes
    // 0xbfff. With four dashes and the terminator it takes 37 of the 40 characters.
    std::snprintf(text, sizeof text, "%08x-%04x-4%03x-%04x-%012llx", static_cast<unsigned>(a >> 32),
                  static_cast<unsigned>((a >> 16) & 0xFFFF), static_cast<unsigned>(a & 0xFFF),
                  static_cast<unsigned>(((b >> 48) & 0x3FFF) | 0x8000),
                  static_cast<unsigned long long>(b & 0xFFFFFFFFFFFFull));
    return text;
}

}  // namespace

DesktopPlatform::DesktopPlatform(Settings settings, Hooks hooks)
    : settings_(std::move(settings)), hooks_(std::move(hooks)) {
    // OpenUrl and Notify can be called without a test from here on; Rumble, SetClipboard and Quit
    // may stay empty and are tested where they are used.
    if (!hooks_.OpenUrl) hooks_.OpenUrl = OpenWithSystem;
    if (!hooks_.Notify) hooks_.Notify = NotifyWithSystem;
    adClock_ = TimeSources::Clock().Now();
    if (!settings_.gameServerInProcess && !settings_.gameServerHost.empty())
        probe_ = std::make_unique<ServerProbe>(settings_.gameServerHost, settings_.gameServerPort);
}

DesktopPlatform::~DesktopPlatform() = default;

bool DesktopPlatform::IsNetworkReachable() {
    // Until the first check has answered, the login itself finds out.
    return !probe_ || probe_->Last() != ServerProbe::State::Unreachable;
}

void DesktopPlatform::Answer(int32_t id, std::string content) {
    // Zero is a valid id. The answer is only queued, so the caller of Call gets its return value
    // before its callback runs.
    if (id >= 0) pending_.push_back({false, id, {}, std::move(content)});
}
void DesktopPlatform::Event(std::string evt, std::string content) {
    pending_.push_back({true, 0, std::move(evt), std::move(content)});
}
void DesktopPlatform::Notice(std::string text) {
    Log::Info("[Desktop] " + text);
    notices_.push_back(std::move(text));
}
// Hands over the notices and leaves the list empty, so each one is returned once.
std::vector<std::string> DesktopPlatform::TakeNotices() { return std::exchange(notices_, {}); }

std::string DesktopPlatform::DeviceId() {
    fs::path file = fs::path(settings_.dataDir) / "device-id";
    std::ifstream in(file);
    std::string id;
    // The stored first line wins, which keeps the id the same across runs; an absent file or an
    // empty line leads to a new id.
    if (in && std::getline(in, id) && !id.empty()) return id;
    id = RandomId();
    std::error_code ec;
    fs::create_directories(settings_.dataDir, ec);
    fs::path temp = file;
    temp += ".tmp";
    {
        std::ofstream out(temp, std::ios::trunc);
        out << id << '\n';
        if (!out.flush()) {
            Log::Error("[Desktop] cannot store the device id in " + file.string());
            return id;
        }
    }
    // The rename puts the id in place only after it is completely written, so a half-written one
    // is not read back later.
    fs::rename(temp, file, ec);
    if (ec) Log::Error("[Desktop] cannot store the device id: " + ec.message());
    return id;
}

// The position of the callback id differs by method: 0 for init, 1 for login, order and restore, 1
// and 2 for the start and finish of an advertisement. Methods without a direct value end in the
// empty string at the bottom.
NativeArg DesktopPlatform::Call(std::string_view method, const NativeArgs& args) {
    const std::string m(method);
    if (m == "init") {
        auto answer = JObject::New();
        auto config = JObject::New();
        // Payments are confirmed through the service platform, so they are offered only when its
        // address is set.
        config->Add("SupportPay", !settings_.servicesUrl.empty());
        config->Add("SupportQuit", true);
        config->Add("SupportReview", !settings_.reviewUrl.empty());
        config->Add("CanAutoLogin", false);
        answer->Add("Config", config);
        Answer(static_cast<int32_t>(Number(args, 0)), answer->ToString());
    } else if (m == "getDeviceID") {
        return DeviceId();
    } else if (m == "getTDAppID") {
        return settings_.appId;
    } else if (m == "getChannelName" || m == "getPkgType") {
        return std::string("desktop");
    } else if (m == "getDeviceInfo") {
        auto info = JObject::New();
        utsname u{};
        uname(&u);
        info->Add("platform", "desktop");
        info->Add("os", std::string(u.sysname) + " " + u.release);
        info->Add("arch", std::string(u.machine));
        info->Add("version", settings_.version);
        const char* lang = std::getenv("LANG");
        // getenv gives null when LANG is unset, and a string must not be built from null.
        info->Add("lang", std::string(lang ? lang : ""));
        return info->ToString();
    } else if (m == "login") {
        Log::Info("[Desktop] no store account on the desktop: login answers no account");
        Answer(static_cast<int32_t>(Number(args, 1)), "");
    } else if (m == "logout") {
        Log::Info("[Desktop] no store account on the desktop: nothing to log out of");
    } else if (m == "order") {
        auto info = JObject::OptParse(Text(args, 0));
        int32_t cb = static_cast<int32_t>(Number(args, 1));
        // One payment prompt at a time: a second order is answered with empty text, the same as a
        // cancelled one, and the first keeps waiting.
        if (payment_ || settings_.servicesUrl.empty()) {
            Log::Error(payment_ ? "[Desktop] a test payment is already waiting" : "[Desktop] no service platform for payments");
            Answer(cb, "");
        } else {
            // The whole order text is kept, because AnswerPayment returns it to the caller with
            // "Status" added.
            payment_ = PaymentPrompt{(*info)["orderId"]->OptString(), (*info)["name"]->OptString(),
                                     (*info)["usPrice"]->OptString(), info->ToString(), cb};
            Log::Info("[Desktop] test payment waits for confirmation: order " + payment_->orderId);
        }
    } else if (m == "restore") {
        Restore(Text(args, 0), static_cast<int32_t>(Number(args, 1)));
    } else if (m == "openUserCenter") {
        Notice("No store account on the desktop");
    } else if (m == "openWebView" || m == "review") {
        std::string url = m == "review" ? settings_.reviewUrl : Text(args, 0);
        bool opened = !url.empty() && hooks_.OpenUrl(url);
        Log::Info("[Desktop] open " + (url.empty() ? std::string("(no address)") : url) + (opened ? "" : " failed"));
    } else if (m == "initAds") {
        Log::Info("[Desktop] house advertisements ready");
    } else if (m == "isVideoAdsReady") {
        // House advertisements need no loading, so a video is ready whenever no advertisement is
        // showing.
        return !ad_;
    } else if (m == "showVideoAds" || m == "showInterAds") {
        ShowAd(m == "showVideoAds" ? AdKind::Video : AdKind::Interstitial, Text(args, 0),
               static_cast<int32_t>(Number(args, 1)), static_cast<int32_t>(Number(args, 2)));
    } else if (m == "showBannerAds") {
        banner_ = Text(args, 0);
        Log::Info("[Desktop] banner shown: " + *banner_);
    } else if (m == "hideBannerAds") {
        banner_.reset();
        Log::Info("[Desktop] banner hidden");
    } else if (m == "showNativeAds" || m == "hideNativeAds" || m == "showFloatAds" || m == "hideFloatAds") {
        Log::Info("[Desktop] " + m + " " + Text(args, 0) + " " + Text(args, 1) + ": the desktop has no such ads");
    } else if (m == "initLeaderboard" || m == "showLeaderboard" || m == "reportLeaderboard") {
        Log::Info("[Desktop] " + m + " " + Text(args, 0) + " " + Text(args, 1) + ": the desktop has no leaderboard");
    } else if (m == "share") {
        Share(Text(args, 0), Text(args, 1), Text(args, 2));
    } else if (m == "vibrator") {
        // Here a missing value has to read as 0, not as the -1 used for ids.
        int32_t ms = static_cast<int32_t>(Number(args, 0, 0)), amp = static_cast<int32_t>(Number(args, 1, 0));
        Log::Info("[Desktop] vibrate " + std::to_string(ms) + " ms, amplitude " + std::to_string(amp));
        if (hooks_.Rumble) hooks_.Rumble(ms, amp);
    } else if (m == "localNotification") {
        notifications_.push_back({Text(args, 0), Text(args, 1), Number(args, 2, 0), Flag(args, 3)});
        Log::Info("[Desktop] notification recorded for " + std::to_string(Number(args, 2, 0)) + ": " + Text(args, 0));
    } else if (m == "cleanNotification") {
        Log::Info("[Desktop] " + std::to_string(notifications_.size()) + " notifications cleared");
        notifications_.clear();
    } else if (m == "quit") {
        Log::Info("[Desktop] quit");
        if (hooks_.Quit) hooks_.Quit();
        else std::exit(0);
    } else {
        Log::Error("[Desktop] unknown native method " + m);
    }
    return std::string();
}

void DesktopPlatform::ShowAd(AdKind kind, const std::string& placement, int32_t startId, int32_t finishId) {
    if (ad_) {
        Log::Error("[Desktop] an advertisement is already showing");
        auto r = JObject::New();
        // A refused request still gets its finish answer, with "Status" false; its start callback
        // is not run.
        r->Add("Status", false);
        Answer(finishId, r->ToString());
        return;
    }
    double seconds = kind == AdKind::Video ? settings_.videoSeconds : settings_.interSeconds;
    ad_ = HouseAd{kind, placement, seconds, startId, finishId};
    // The countdown starts now, not at the last frame: if Update ran at 100.0, the advertisement
    // opens at 100.4 and the next Update is at 100.5, then 0.1 seconds are taken off, not 0.5.
    adClock_ = TimeSources::Clock().Now();
    Log::Info("[Desktop] house advertisement " + placement + " for " + std::to_string(static_cast<int>(seconds)) + " s");
    Answer(startId, "{}");
}

void DesktopPlatform::EndAd(bool watched) {
    if (!ad_) return;
    auto r = JObject::New();
    r->Add("Status", watched);
    Log::Info(std::string("[Desktop] house advertisement ") + (watched ? "finished" : "cancelled"));
    // The id is read before the reset destroys it. When the finish callback runs in a later
    // delivery, ad_ is already empty, so that callback can ask for another advertisement.
    int32_t id = ad_->finishId;
    ad_.reset();
    Answer(id, r->ToString());
}

// Closing with time left, say 3.2 seconds, reports "Status" false; only a countdown that ran out
// counts as watched.
void DesktopPlatform::CloseAd() { EndAd(ad_ && ad_->remaining <= 0); }

void DesktopPlatform::AnswerPayment(bool confirm) {
    if (!payment_) return;
    PaymentPrompt p = std::move(*payment_);
    // Cleared before the request goes out, so a second confirmation of the same prompt does
    // nothing and a new order can be accepted meanwhile.
    payment_.reset();
    if (!confirm) {
        Log::Info("[Desktop] test payment cancelled: order " + p.orderId);
        Answer(p.cbId, "");
        return;
    }
    auto param = JObject::New();
    param->Add("orderId", p.orderId);
    HttpManager::Ins().SimplePost(
        settings_.servicesUrl + "/api", {{"A", "Order.ConfirmTestPay"}, {"P", param->ToString()}},
        [this, p](const std::optional<std::string>& error, const WebRequest& www) {
            JObjectPtr answer = error ? nullptr : JObject::OptParse(www.text, nullptr);
            // Only a reply with a "P" member counts as success. The notice shows the network error
            // if there is one, else the reply's "E" text, else the raw body when it could not be
            // parsed.
            if (!answer || !answer->ContainsKey("P")) {
                Notice("Test payment failed: " + (error ? *error : (answer ? (*answer)["E"]->OptString() : www.text)));
                Answer(p.cbId, "");
                return;
            }
            auto info = JObject::OptParse(p.info);
            info->Add("Status", true);
            Log::Info("[Desktop] test payment recorded: order " + p.orderId);
            Answer(p.cbId, info->ToString());
        });
}

// A lasting purchase is restored when the service platform has a paid order of it from this device.
void DesktopPlatform::Restore(const std::string& infoText, int32_t cb) {
    auto info = JObject::OptParse(infoText);
    // The lookup needs a numeric product id; an id given as text is answered as nothing to
    // restore.
    if (settings_.servicesUrl.empty() || !(*info)["id"]->IsNumber()) {
        Log::Error("[Desktop] nothing to restore: " + std::string(settings_.servicesUrl.empty() ? "no service platform" : "no product id"));
        Answer(cb, "");
        return;
    }
    auto param = JObject::New();
    param->Add("appId", settings_.serviceAppId);
    param->Add("udid", DeviceId());
    param->Add("uid", std::string());
    param->Add("id", (*info)["id"]->OptLong(0));
    HttpManager::Ins().SimplePost(
        settings_.servicesUrl + "/api", {{"A", "Order.Restore"}, {"P", param->ToString()}},
        [this, info, cb](const std::optional<std::string>& error, const WebRequest& www) {
            JObjectPtr answer = error ? nullptr : JObject::OptParse(www.text, nullptr);
            // "P" must be the boolean true; a missing member, a number or the text "true" counts
            // as not paid.
            bool paid = answer && (*answer)["P"]->IsBool() && (*answer)["P"]->AsBool();
            Log::Info(std::string("[Desktop] restore ") + (paid ? "found a paid order" : "found nothing to restore"));
            if (!paid) return Answer(cb, "");
            info->Add("Status", true);
            Answer(cb, info->ToString());
        });
}

void DesktopPlatform::Share(const std::string& text, const std::string& image, const std::string& url) {
    std::string clip = text;
    // Text "Play" with address "U" gives "Play U"; without text the address stands alone, with no
    // leading space.
    if (!url.empty()) clip += (clip.empty() ? "" : " ") + url;
    if (!clip.empty()) {
        if (hooks_.SetClipboard) {
            hooks_.SetClipboard(clip);
            Notice("Copied to the clipboard: " + clip);
        } else {
            Notice("Share: " + clip);
        }
    }
    if (image.empty()) return;
    // "AssetImage" is a name for the configured picture, not a path; other values are used as file
    // paths.
    std::string source = image == "AssetImage" ? settings_.shareImage : image;
    fs::path dir = fs::path(settings_.dataDir) / "shared";
    std::error_code ec;
    fs::create_directories(dir, ec);
    // The time in milliseconds keeps successive shares apart, and the source's extension is kept:
    // a .png becomes share-<ms>.png.
    fs::path target = dir / ("share-" + std::to_string(TimeSources::Unix().NowMs()) + fs::path(source).extension().string());
    if (source.empty() || !fs::copy_file(source, target, fs::copy_options::overwrite_existing, ec)) {
        Log::Error("[Desktop] cannot save the shared picture " + source + (ec ? ": " + ec.message() : ""));
        return;
    }
    Notice("Picture saved to " + target.string());
}

void DesktopPlatform::Update() {
    double now = TimeSources::Clock().Now();
    if (ad_) {
        ad_->remaining -= now - adClock_;
        // A rewarded video pays once its countdown ran out; the overlay closes itself then.
        if (ad_->remaining <= 0) EndAd(true);
    }
    // Moved on every frame, also without an advertisement, so the next difference covers one frame
    // only.
    adClock_ = now;

    int64_t nowMs = TimeSources::Unix().NowMs();
    // The index advances only past entries that stay; after an erase the next entry has moved into
    // position i.
    for (size_t i = 0; i < notifications_.size();) {
        Notification& n = notifications_[i];
        if (n.timeMs > nowMs) {
            ++i;
            continue;
        }
        if (!hooks_.Notify(n.title, n.message)) Log::Info("[Desktop] notification: " + n.title + " - " + n.message);
        // A daily notification skips the days it missed: one due 2.5 days ago is shown once, then
        // moves three days on, to half a day from now.
        if (n.isRepeatDay) {
            while (n.timeMs <= nowMs) n.timeMs += 24LL * 3600 * 1000;
            ++i;
        } else {
            notifications_.erase(notifications_.begin() + static_cast<std::ptrdiff_t>(i));
        }
    }

    // Answers queued by a callable that runs here wait for the next frame.
    auto batch = std::move(pending_);
    // A moved-from vector has no guaranteed content, so it is emptied explicitly. Delivery walks
    // the local batch, which callbacks cannot change by queueing more.
    pending_.clear();
    for (Pending& p : batch) {
        // Without a receiver the messages are dropped, not kept for a later one.
        if (!receiver_) continue;
        if (p.isEvent) receiver_->OnEvent(p.name, p.content);
        else receiver_->OnCallback(p.id, p.content);
    }
}

}  // namespace ludo
