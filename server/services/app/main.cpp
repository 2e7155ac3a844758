// ludo-services: the reference service platform (session logs, analytics batches, pay orders, redeem
// codes) on one HTTP port, stored in one SQLite file.
#include "foundation/log/Log.h"
#include "server/services/core/ServiceApi.h"
#include "server/services/core/ServiceStore.h"
#include "server/services/http/ServiceHttpServer.h"

#include <charconv>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

namespace {

constexpr const char* kUsage = R"(usage: ludo-services [--port N] [--address IP] [--db FILE] [--products FILE]
                     [--config FILE] [--hb-time S] [--grant-secret-file FILE]
       ludo-services --db FILE --report
       ludo-services --db FILE --add-code CODE [--coins N] [--diamonds N]
  --port 0 picks a free port; the first line of standard output is then "listening port=N".
  --config FILE is the remote configuration (a JSON object) handed to every client report.
  --grant-secret-file FILE holds the secret (at least 16 bytes, one line) shared with the game server
    ("grant-secret") that redeem-code and order rewards are signed with; without it both are refused.
)";

// An empty XDG_DATA_HOME counts as unset, and without HOME the path starts at the working
// directory. With HOME=/home/me and no XDG_DATA_HOME the result is
// /home/me/.local/share/ludo-services/services.db.
std::string DefaultDb() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    const char* home = std::getenv("HOME");
    std::filesystem::path base = xdg && *xdg ? xdg : (home ? std::filesystem::path(home) / ".local/share" : ".");
    return (base / "ludo-services" / "services.db").string();
}

// The first line of the file, without surrounding blanks; the secret itself never goes to a message.
std::string ReadSecret(const std::string& path) {
    std::ifstream in(path);
    std::string line;
    if (!in || !std::getline(in, line)) throw std::runtime_error("cannot read the grant secret file " + path);
    // Trimming takes off the carriage return that getline leaves on a line ending in CRLF. A line
    // of nothing but blanks has no first character to find, so b is npos and the line becomes
    // empty, which then fails the length test below.
    size_t b = line.find_first_not_of(" \t\r"), e = line.find_last_not_of(" \t\r");
    line = b == std::string::npos ? std::string() : line.substr(b, e - b + 1);
    if (line.size() < ludo::RewardGrant::MinSecretBytes)
        throw std::runtime_error("the grant secret in " + path + " needs at least 16 characters");
    return line;
}

// The whole text has to be the number: from_chars stops at the first character it cannot use, so
// for "80x" p stops before the x and the result is false. Empty text, a leading plus sign and a
// value beyond 64 bits fail as well; a minus sign is read, and the range check in main decides
// about it.
bool Number(const std::string& text, int64_t& out) {
    auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && p == text.data() + text.size();
}

}  // namespace

int main(int argc, char** argv) {
    using namespace ludo::services;
    // Standard output carries only the listening line; a reader that stops reading must not end us.
    std::signal(SIGPIPE, SIG_IGN);
    ludo::Log::SetSink([](ludo::Log::Level level, std::string_view line) {
        std::cerr << (level == ludo::Log::Level::Error ? "[E] " : "") << line << "\n";
    });
    int64_t port = 10030, hbTime = 60, coins = 0, diamonds = 0;
    std::string address = "127.0.0.1", db = DefaultDb(), configFile, addCode, secretFile;
    std::string products = std::string(LUDO_ASSETS_DIR) + "/services/products.json";
    bool report = false;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        // Moves i on to the value, so the loop does not read it again as an option. Whatever
        // follows is taken as it is: "--db --report" names a file "--report".
        auto value = [&](std::string& out) {
            if (i + 1 >= argc) {
                std::cerr << arg << " needs a value\n" << kUsage;
                std::exit(2);
            }
            out = argv[++i];
        };
        // Ends the program with status 2 when the value is not a number or lies outside min to
        // max, so code after the loop can rely on the ranges given here.
        auto number = [&](int64_t& out, int64_t min, int64_t max) {
            std::string text;
            value(text);
            if (!Number(text, out) || out < min || out > max) {
                std::cerr << arg << " needs a whole number from " << min << " to " << max << "\n";
                std::exit(2);
            }
        };
        if (arg == "--port") number(port, 0, 65535);
        else if (arg == "--address") value(address);
        else if (arg == "--db") value(db);
        else if (arg == "--products") value(products);
        else if (arg == "--config") value(configFile);
        else if (arg == "--hb-time") number(hbTime, 0, 86400);
        else if (arg == "--grant-secret-file") value(secretFile);
        else if (arg == "--report") report = true;
        else if (arg == "--add-code") value(addCode);
        else if (arg == "--coins") number(coins, 0, 1'000'000'000);
        else if (arg == "--diamonds") number(diamonds, 0, 1'000'000'000);
        else if (arg == "--help" || arg == "-h") {
            std::cout << kUsage;
            return 0;
        } else {
            std::cerr << "unknown option " << arg << "\n" << kUsage;
            return 2;
        }
    }
    // From here a failure arrives as an exception and ends the program with status 1; a wrong
    // command line has already ended it with status 2.
    try {
        std::error_code ec;
        // A bare file name such as services.db has an empty parent path, so no directory is made
        // for it. With ec passed in, a failure to create one is not thrown here.
        if (auto dir = std::filesystem::path(db).parent_path(); !dir.empty()) std::filesystem::create_directories(dir, ec);
        ServiceStore store(db);
        // The report and the new code need just the store, so both return before the secret, the
        // product list or the port is touched. With both options given, the report wins and no
        // code is added.
        if (report) {
            store.Report(std::cout);
            return 0;
        }
        if (!addCode.empty()) {
            // The same limit as in ServiceApi::UseRedeemCode, which refuses a longer text before
            // it looks the code up; a longer code could be stored but not redeemed.
            if (addCode.size() > 64) throw std::runtime_error("a code has at most 64 characters");
            store.AddCode(addCode, coins, diamonds);
            std::cout << "code " << addCode << " grants " << coins << " coins and " << diamonds << " diamonds\n";
            return 0;
        }
        ServiceApi::Settings settings;
        settings.hbTime = static_cast<int32_t>(hbTime);
        if (!secretFile.empty()) settings.grantSecret = ReadSecret(secretFile);
        else ludo::Log::Info("[services] no grant secret: redeem codes and coin or diamond orders are refused");
        // A missing list does not stop the start: settings.products stays the empty array, and
        // CreateOrder then answers "unknown product". A list that exists but is malformed makes
        // LoadProducts throw, which does stop it.
        if (std::filesystem::exists(products)) settings.products = ServiceApi::LoadProducts(products);
        else ludo::Log::Error("[services] no product list at " + products);
        if (!configFile.empty()) {
            std::ifstream in(configFile);
            std::stringstream text;
            text << in.rdbuf();
            settings.config = ludo::JObject::Parse(text.str());
            // A configuration that was asked for has to be usable. The ServiceApi constructor
            // would replace a null config by an empty object, so without this test the mistake
            // would go unnoticed.
            if (!in || !settings.config) throw std::runtime_error(configFile + " is not a JSON object");
        }
        ServiceApi api(store, settings);
        // The api keeps a reference to the store, so the store is declared before it and destroyed
        // after it. The cast loses nothing because --port was held to 0 to 65535.
        ServiceHttpServer server(api, address, static_cast<uint16_t>(port));
        // The port is asked of the server, not taken from the option, since with --port 0 the two
        // differ. std::endl flushes, so a program waiting on a pipe sees the line before Run()
        // starts.
        std::cout << "listening port=" << server.Port() << std::endl;
        ludo::Log::Info("[services] serving " + db);
        server.Run();
    } catch (const std::exception& e) {
        std::cerr << "ludo-services: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
