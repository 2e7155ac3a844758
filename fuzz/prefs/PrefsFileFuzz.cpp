// The settings file as found on disk: whatever it holds, reading must not crash; a file that is
// accepted must keep every value through a write; a value set must read back. The digest line is a
// wall for the fuzzer, so in one mode the harness seals the body with a correct trailer itself.
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <unistd.h>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "foundation/crypto/Crypto.h"
#include "foundation/log/Log.h"
#include "foundation/prefs/PlayerPrefs.h"

using namespace ludo;
namespace fs = std::filesystem;

namespace {

[[noreturn]] void Fail(const char* what, const std::string& detail) {
    std::fprintf(stderr, "%s: %s\n", what, detail.c_str());
    std::abort();
}

const fs::path& Dir() {
    static const fs::path dir = [] {
        fs::path d = fs::temp_directory_path() / ("ludo-prefs-fuzz-" + std::to_string(::getpid()));
        fs::create_directories(d);
        Log::SetSink([](Log::Level, std::string_view) {});
        PlayerPrefs::SetDataDir(d.string());
        // libFuzzer may end without running exit handlers, so folders of finished runs go here.
        std::error_code ec;
        for (const auto& e : fs::directory_iterator(fs::temp_directory_path(), ec)) {
            std::string name = e.path().filename().string();
            if (name.rfind("ludo-prefs-fuzz-", 0) != 0) continue;
            long pid = std::strtol(name.c_str() + 16, nullptr, 10);
            if (pid > 0 && ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH) fs::remove_all(e.path(), ec);
        }
        return d;
    }();
    return dir;
}

// Candidate keys: each line's text before its first '=' with the store's escapes undone, so the
// harness can ask for keys the file is likely to hold without a listing call.
std::vector<std::string> CandidateKeys(std::string_view text) {
    std::vector<std::string> keys;
    size_t start = 0;
    while (start < text.size() && keys.size() < 16) {
        size_t nl = text.find('\n', start);
        std::string_view line = text.substr(start, nl == std::string_view::npos ? std::string_view::npos : nl - start);
        std::string key;
        for (size_t i = 0; i < line.size() && line[i] != '='; ++i) {
            if (line[i] == '\\' && i + 1 < line.size()) {
                char e = line[++i];
                key += e == 'n' ? '\n' : e == 'r' ? '\r' : e;
            } else {
                key += line[i];
            }
        }
        keys.push_back(std::move(key));
        if (nl == std::string_view::npos) break;
        start = nl + 1;
    }
    return keys;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const fs::path& dir = Dir();
    if (size == 0) return 0;
    bool seal = (data[0] & 1) != 0;
    std::string_view input(reinterpret_cast<const char*>(data) + 1, size - 1);

    std::string file;
    if (seal) {
        // Header + fuzzed body + a trailer with the fuzzed count (first line) and the right digest.
        size_t nl = input.find('\n');
        std::string count = nl == std::string_view::npos ? std::string(input) : std::string(input.substr(0, nl));
        std::string body = "ludo-prefs 1\n";
        if (nl != std::string_view::npos) body += input.substr(nl + 1);
        file = body + "#end " + count + " " + MD5::Hex(body) + "\n";
    } else {
        file = std::string(input);
    }

    for (const auto& entry : fs::directory_iterator(dir)) fs::remove_all(entry.path());
    {
        std::ofstream out(dir / "settings.prefs", std::ios::binary);
        out.write(file.data(), static_cast<std::streamsize>(file.size()));
    }
    PlayerPrefs::Reload();

    std::vector<std::string> keys = CandidateKeys(file);
    std::vector<std::optional<std::string>> before;
    for (const auto& k : keys) {
        before.push_back(PlayerPrefs::Get(k));
        if (PlayerPrefs::HasKey(k) != before.back().has_value()) Fail("HasKey disagrees with Get", k);
        (void)PlayerPrefs::GetInt(k, 0);
        (void)PlayerPrefs::GetFloat(k, 0.0f);
    }
    bool accepted = fs::exists(dir / "settings.prefs");

    // One set, then the same values back from disk: the new one and, when the file was accepted,
    // every one it held. A rejected file was set aside, so the store started empty.
    const std::string newKey = "fuzz=key\n\\";
    std::string newValue = file.substr(0, 64);
    PlayerPrefs::SetString(newKey, newValue);
    if (PlayerPrefs::GetString(newKey) != newValue) Fail("set value does not read back", newValue);
    PlayerPrefs::Reload();
    if (PlayerPrefs::GetString(newKey) != newValue) Fail("set value lost through the file", newValue);
    for (size_t i = 0; i < keys.size(); ++i) {
        if (keys[i] == newKey) continue;
        std::optional<std::string> want = accepted ? before[i] : std::nullopt;
        if (PlayerPrefs::Get(keys[i]) != want) Fail("value changed through a write", keys[i]);
    }
    return 0;
}
