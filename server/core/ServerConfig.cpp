/*
 * Turns setting names and their text values into the typed fields of ServerConfig. One table maps
 * each name to a function that checks the text and stores it, and both config files and the
 * command line reach that table through Set, so limits and messages are the same for either
 * source. Parse gathers its arguments first, then loads the config files, then applies the other
 * arguments, and last checks the rules that span two settings. Those last checks run in Parse
 * alone, not in Set or LoadFile. The first failure ends the work and leaves the settings applied
 * before it in place.
 */
#include "server/core/ServerConfig.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>

namespace ludo {
namespace {

std::string Trim(const std::string& s) {
    size_t b = s.find_first_not_of(" \t\r\n");
    // Text of blanks alone ends here; substr would throw if it were given npos as its start.
    if (b == std::string::npos) return {};
    size_t e = s.find_last_not_of(" \t\r\n");
    return s.substr(b, e - b + 1);
}

// Accepts a value only when the number fills the whole text, so "15s", "" and " 15" all fail, as
// does a number too large for 64 bits. On failure `out` keeps its old value.
bool ToInt(const std::string& v, int64_t lo, int64_t hi, int64_t& out) {
    int64_t x = 0;
    auto [p, ec] = std::from_chars(v.data(), v.data() + v.size(), x);
    if (ec != std::errc() || p != v.data() + v.size() || x < lo || x > hi) return false;
    out = x;
    return true;
}

bool ToDouble(const std::string& v, double lo, double hi, double& out) {
    // For empty text strtod stops where it began, which is also the end, so the check below would
    // take it as 0.
    if (v.empty()) return false;
    char* end = nullptr;
    double x = std::strtod(v.c_str(), &end);
    // NaN compares false with both limits and would slip through them, hence the separate isfinite
    // test.
    if (end != v.c_str() + v.size() || !std::isfinite(x) || x < lo || x > hi) return false;
    out = x;
    return true;
}

using Setter = std::function<bool(ServerConfig&, const std::string&)>;

// The cast to T is unchecked, so `lo` and `hi` must fit the field's type. The widest limit on an
// int field in the table, 256 * 1024 * 1024 = 268,435,456, does.
template <class T>
Setter IntKey(T ServerConfig::*field, int64_t lo, int64_t hi) {
    // Captures by value, because the setter lives on in the table after this function's parameters
    // are gone.
    return [=](ServerConfig& c, const std::string& v) {
        int64_t x;
        if (!ToInt(v, lo, hi, x)) return false;
        c.*field = T(x);
        return true;
    };
}

Setter DoubleKey(double ServerConfig::*field, double lo, double hi) {
    return [=](ServerConfig& c, const std::string& v) { return ToDouble(v, lo, hi, c.*field); };
}

Setter TextKey(std::string ServerConfig::*field) {
    return [=](ServerConfig& c, const std::string& v) {
        c.*field = v;
        return true;
    };
}

const std::map<std::string, Setter>& Keys() {
    // Built on the first call and then shared. "config" is deliberately no key here: Parse handles
    // it, and Set reports it as unknown.
    static const std::map<std::string, Setter> keys = {
        {"bind", TextKey(&ServerConfig::bind)},
        {"port", IntKey(&ServerConfig::port, 0, 65535)},
        {"db", TextKey(&ServerConfig::db)},
        {"assets", TextKey(&ServerConfig::assets)},
        {"robot-wait", DoubleKey(&ServerConfig::robotWait, 0, 3600)},
        {"robot-think-ms", IntKey(&ServerConfig::robotThinkMs, 0, 60000)},
        {"turn-seconds", IntKey(&ServerConfig::turnSeconds, 1, 3600)},
        {"start-coins", IntKey(&ServerConfig::startCoins, 0, 1'000'000'000)},
        {"start-diamonds", IntKey(&ServerConfig::startDiamonds, 0, 1'000'000'000)},
        {"sync",
         [](ServerConfig& c, const std::string& v) {
             // After this test the value is one of two words, so comparing with "full" alone
             // decides the flag.
             if (v != "full" && v != "normal") return false;
             c.fullSync = v == "full";
             return true;
         }},
        {"max-connections", IntKey(&ServerConfig::maxConnections, 1, 1'000'000)},
        {"max-message-bytes", IntKey(&ServerConfig::maxMessageBytes, 256, 16 * 1024 * 1024)},
        {"max-queued-bytes", IntKey(&ServerConfig::maxQueuedBytes, 1024, 256 * 1024 * 1024)},
        {"rate", DoubleKey(&ServerConfig::ratePerSecond, 0.1, 1e6)},
        {"rate-burst", DoubleKey(&ServerConfig::rateBurst, 1, 1e6)},
        {"probe-after", DoubleKey(&ServerConfig::probeAfter, 0.1, 3600)},
        {"drop-after", DoubleKey(&ServerConfig::dropAfter, 0.2, 3600)},
        {"login-timeout", DoubleKey(&ServerConfig::loginTimeout, 0.1, 3600)},
        {"chat-max-chars", IntKey(&ServerConfig::chatMaxChars, 1, 10000)},
        {"chat-interval", DoubleKey(&ServerConfig::chatInterval, 0, 3600)},
        {"chat-burst", IntKey(&ServerConfig::chatBurst, 1, 1000)},
        {"ready-timeout", DoubleKey(&ServerConfig::readyTimeout, 1, 3600)},
        {"rematch-seconds", DoubleKey(&ServerConfig::rematchSeconds, 1, 3600)},
        {"friend-room-idle", DoubleKey(&ServerConfig::friendRoomIdle, 1, 86400)},
        {"app-id", TextKey(&ServerConfig::appId)},
        {"account-provider", TextKey(&ServerConfig::accountProvider)},
        {"account-secret",
         [](ServerConfig& c, const std::string& v) {
             // Counts bytes, not characters. An empty value fails too, so a secret that has been
             // set can't be cleared again through its key.
             if (v.size() < 16) return false;
             c.accountSecret = v;
             return true;
         }},
        {"grant-secret",
         [](ServerConfig& c, const std::string& v) {
             if (v.size() < 16) return false;
             c.grantSecret = v;
             return true;
         }},
        {"session-days", DoubleKey(&ServerConfig::sessionDays, 0.001, 3650)},
        {"guest-accounts-per-hour", IntKey(&ServerConfig::guestAccountsPerHour, 0, 1'000'000)},
        {"join-fail-limit", IntKey(&ServerConfig::joinFailLimit, 1, 1'000'000)},
        {"join-fail-address-limit", IntKey(&ServerConfig::joinFailAddressLimit, 1, 1'000'000)},
        {"join-fail-window", DoubleKey(&ServerConfig::joinFailWindow, 1, 86400)},
        {"friend-forfeit-rolls", IntKey(&ServerConfig::friendForfeitRolls, 0, 1'000'000)},
    };
    return keys;
}

}  // namespace

Result<> ServerConfig::Set(const std::string& key, const std::string& value) {
    auto it = Keys().find(key);
    if (it == Keys().end()) return Fail("unknown setting: " + key);
    // The setters write only after their checks pass, so a refused value leaves the field as it
    // was.
    if (!it->second(*this, value)) {
        // A secret is not repeated in the message, which may end up in a terminal log.
        if (key == "account-secret" || key == "grant-secret")
            return Fail("bad value for " + key + ": it needs at least 16 characters");
        return Fail("bad value for " + key + ": " + value);
    }
    return {};
}

Result<> ServerConfig::LoadFile(const std::string& path) {
    std::ifstream in(path);
    if (!in) return Fail("cannot read config file: " + path);
    std::string line;
    int n = 0;
    while (std::getline(in, line)) {
        // Counts blank and comment lines as well, so the number in a message matches the line in
        // an editor.
        ++n;
        std::string t = Trim(line);
        // A '#' starts a comment only at the beginning of a line; further on it belongs to the
        // value.
        if (t.empty() || t[0] == '#') continue;
        // Splits at the first '=', so the value may contain more of them: "app-id=a=b" gives
        // "a=b".
        size_t eq = t.find('=');
        if (eq == std::string::npos) return Fail(path + ":" + std::to_string(n) + ": expected key=value");
        std::string key = Trim(t.substr(0, eq));
        if (key == "config") return Fail(path + ":" + std::to_string(n) + ": config files do not nest");
        if (auto set = Set(key, Trim(t.substr(eq + 1))); !set)
            return Fail(path + ":" + std::to_string(n) + ": " + set.Error());
    }
    return {};
}

Result<> ServerConfig::Parse(const std::vector<std::string>& args) {
    std::vector<std::pair<std::string, std::string>> pairs;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a.rfind("--", 0) != 0 || a.size() < 3) return Fail("unexpected argument: " + a);
        std::string key = a.substr(2), value;
        size_t eq = key.find('=');
        if (eq != std::string::npos) {
            // The value has to be taken before the next line cuts it off the key.
            value = key.substr(eq + 1);
            key = key.substr(0, eq);
        } else if (i + 1 < args.size()) {
            // Takes the next argument whatever it looks like: "--port --db" gives port the value
            // "--db", which then fails as a number.
            value = args[++i];
        } else {
            return Fail("missing value for --" + key);
        }
        pairs.emplace_back(key, value);
    }
    // The file first, so the command line overrides it.
    for (auto& [k, v] : pairs) {
        // Several config files load in the order given, a later one overriding an earlier one.
        if (k != "config") continue;
        if (auto loaded = LoadFile(v); !loaded) return loaded;
    }
    for (auto& [k, v] : pairs) {
        if (k == "config") continue;
        if (auto set = Set(k, v); !set) return set;
    }
    // Checked once everything is applied, since either limit may come from any source. With the
    // defaults of 10 and 30, setting only probe-after to 30 is already refused.
    if (dropAfter <= probeAfter) return Fail("drop-after must be longer than probe-after");
    // The two emptiness tests differ exactly when one of the pair is set without the other.
    if (accountProvider.empty() != accountSecret.empty())
        return Fail("account-provider and account-secret go together");
    return {};
}

std::string ServerConfig::DefaultDbPath() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    std::string base;
    // A variable that is set but empty counts as unset. With HOME missing as well, the path starts
    // at the current directory.
    if (xdg && *xdg) {
        base = xdg;
    } else {
        const char* home = std::getenv("HOME");
        base = std::string(home && *home ? home : ".") + "/.local/share";
    }
    return base + "/ludo-server/ludo.db";
}

std::string ServerConfig::Usage() {
    std::string u = "usage: ludo-server [--config FILE] [--key value ...]\nsettings:";
    // The names come out in alphabetical order, as the map sorts its keys.
    for (auto& [k, _] : Keys()) u += " " + k;
    return u + "\n";
}

}  // namespace ludo
