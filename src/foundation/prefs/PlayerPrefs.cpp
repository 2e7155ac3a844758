/*
 * Keeps string settings in a sorted in-memory map that mirrors one text file. Each access first
 * calls EnsureLoaded, which reads and checks the file once and then works from memory. A change
 * copies the map, edits the copy and hands it to Commit, which writes the complete file and only
 * then makes the copy current. All of this shares the single State object, which has no lock.
 */
#include "foundation/prefs/PlayerPrefs.h"

#include "foundation/crypto/Crypto.h"
#include "foundation/log/Log.h"
#include "foundation/prefs/NumberText.h"
#include "foundation/time/TimeSource.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace ludo {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kFileName = "settings.prefs";
constexpr std::string_view kHeader = "ludo-prefs 1\n";
// Starts the last line, which holds the entry count and the MD5 of all bytes before it.
constexpr std::string_view kTrailer = "#end ";

using Map = std::map<std::string, std::string, std::less<>>;

// The override and the hook survive a Reload; the loaded flag and the values do not.
struct State {
    std::string dirOverride;
    bool loaded = false;
    // The folder the values were read from; changes are written back there.
    std::string dir;
    Map values;
    PlayerPrefs::WriteHook hook;
};

State& S() {
    static State s;
    return s;
}

// Keeps each entry on one line with exactly one bare '=' between key and value: the key "a=b" with
// the value "1" is stored as "a\=b=1". Unescape must know every escape written here, since it
// refuses unknown ones.
std::string Escape(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (char c : s) {
        switch (c) {
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '=': out += "\\="; break;
            default: out += c;
        }
    }
    return out;
}

// Reads an escaped field up to an unescaped '=' (stopAtEquals) or the end; nothing on a bad escape.
std::optional<std::string> Unescape(std::string_view s, bool stopAtEquals, size_t& pos) {
    std::string out;
    while (pos < s.size()) {
        char c = s[pos];
        // pos stays on the separator, and the caller has to step over it before reading the value.
        if (c == '=' && stopAtEquals) return out;
        if (c == '=') return std::nullopt;
        ++pos;
        if (c != '\\') {
            out += c;
            continue;
        }
        // A backslash as the last character has nothing to escape, so the field is refused.
        if (pos >= s.size()) return std::nullopt;
        char e = s[pos++];
        switch (e) {
            case '\\': out += '\\'; break;
            case 'n': out += '\n'; break;
            case 'r': out += '\r'; break;
            case '=': out += '='; break;
            default: return std::nullopt;
        }
    }
    // The line ended without a separator, so it holds no complete key.
    if (stopAtEquals) return std::nullopt;
    return out;
}

// The map is sorted, so equal contents give equal bytes. One entry a with value 1 yields the
// header line, "a=1", and then "#end 1 " followed by the digest of the two lines before it.
std::string Serialize(const Map& values) {
    std::string body(kHeader);
    for (const auto& [k, v] : values) {
        body += Escape(k);
        body += '=';
        body += Escape(v);
        body += '\n';
    }
    // The digest covers everything before the trailer, so any damage or cut is noticed at load.
    std::string trailer = std::string(kTrailer) + std::to_string(values.size()) + " " + MD5::Hex(body) + "\n";
    return body + trailer;
}

std::optional<Map> Parse(std::string_view text) {
    if (text.substr(0, kHeader.size()) != kHeader) return std::nullopt;
    // Searches from the back because a key or value may itself contain the trailer text; the real
    // trailer is the last one. It must also begin a line, and the check against the header size
    // keeps the look at the preceding character inside the text.
    size_t trailerAt = text.rfind(kTrailer);
    if (trailerAt == std::string_view::npos || trailerAt < kHeader.size() || text[trailerAt - 1] != '\n')
        return std::nullopt;
    std::string_view body = text.substr(0, trailerAt);
    std::string_view trailer = text.substr(trailerAt + kTrailer.size());
    if (trailer.empty() || trailer.back() != '\n') return std::nullopt;
    trailer.remove_suffix(1);
    size_t space = trailer.find(' ');
    if (space == std::string_view::npos) return std::nullopt;
    auto count = NumberText::ParseLong(trailer.substr(0, space));
    // The digest is compared before any entry is decoded, so the loop below works on the bytes
    // that Serialize hashed.
    if (!count || trailer.substr(space + 1) != MD5::Hex(body)) return std::nullopt;

    Map values;
    std::string_view rest = body.substr(kHeader.size());
    while (!rest.empty()) {
        size_t nl = rest.find('\n');
        if (nl == std::string_view::npos) return std::nullopt;
        std::string_view line = rest.substr(0, nl);
        rest.remove_prefix(nl + 1);
        size_t pos = 0;
        auto key = Unescape(line, true, pos);
        if (!key) return std::nullopt;
        // Steps over the '=' at which the key ended.
        ++pos;
        auto value = Unescape(line, false, pos);
        if (!value) return std::nullopt;
        values[std::move(*key)] = std::move(*value);
    }
    // A repeated key overwrites its earlier entry, so two lines for the same key with a count of 2
    // leave one value and the file is refused.
    if (static_cast<int64_t>(values.size()) != *count) return std::nullopt;
    return values;
}

std::string ErrnoText(int err) { return std::strerror(err); }

// Writes the whole file through a temporary file; returns an error text, empty on success.
std::string WriteFile(const std::string& dir, const std::string& path, const std::string& data) {
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (ec) return "cannot create " + dir + ": " + ec.message();
    std::string tmp = path + ".tmp";
    // Mode 0600 lets only the owner read and write a newly created file, and the rename carries
    // that mode over to the settings file.
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return "cannot open " + tmp + ": " + ErrnoText(errno);
    size_t done = 0;
    while (done < data.size()) {
        // write may take fewer bytes than offered, so the loop goes on from done; a call
        // interrupted by a signal is simply repeated.
        ssize_t n = ::write(fd, data.data() + done, data.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // Saved first, because close and unlink may change errno before the message is built.
            int err = errno;
            ::close(fd);
            ::unlink(tmp.c_str());
            return "cannot write " + tmp + ": " + ErrnoText(err);
        }
        done += static_cast<size_t>(n);
    }
    // The data must be on disk before the rename; otherwise a power loss could leave the final
    // name pointing at incomplete contents.
    if (::fsync(fd) != 0) {
        int err = errno;
        ::close(fd);
        ::unlink(tmp.c_str());
        return "cannot flush " + tmp + ": " + ErrnoText(err);
    }
    ::close(fd);
    auto& hook = S().hook;
    // Returns without removing the temporary file, so that tests find the same leftovers as after
    // a crash; the next load deletes it.
    if (hook && !hook(PlayerPrefs::WriteStep::TempWritten)) return "write interrupted before rename";
    if (::rename(tmp.c_str(), path.c_str()) != 0) {
        int err = errno;
        ::unlink(tmp.c_str());
        return "cannot replace " + path + ": " + ErrnoText(err);
    }
    // The new file is already in place here, yet Commit still throws and memory keeps the old
    // values until a Reload.
    if (hook && !hook(PlayerPrefs::WriteStep::Renamed)) return "write interrupted after rename";
    // The rename itself only lasts once the folder entry is on disk.
    int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
    return {};
}

// Renames the file instead of deleting it, so its contents stay available after the next change
// writes a new one. The time in the name keeps files from different moments apart.
void SetAside(const std::string& path, std::string_view why) {
    std::string aside = path + ".damaged-" + std::to_string(TimeSources::Unix().NowMs());
    if (::rename(path.c_str(), aside.c_str()) == 0)
        Log::Error("Settings file " + path + " " + std::string(why) + "; kept as " + aside + ", starting empty");
    else
        Log::Error("Settings file " + path + " " + std::string(why) + " and could not be set aside (" +
                   ErrnoText(errno) + "); starting empty");
}

void EnsureLoaded() {
    State& s = S();
    if (s.loaded) return;
    // Set before the work starts, so a missing or damaged file is handled once and later accesses
    // go on with the empty map.
    s.loaded = true;
    s.values.clear();
    s.dir = PlayerPrefs::DataDir();
    std::string path = s.dir + "/" + std::string(kFileName);
    std::string tmp = path + ".tmp";
    // A temporary file is a write that never reached its rename: the main file still holds the last
    // complete state.
    if (::unlink(tmp.c_str()) == 0) Log::Info("Settings: dropped an unfinished write " + tmp);

    std::error_code ec;
    // No file is the normal state before the first change, so nothing is logged.
    if (!fs::exists(path, ec)) return;
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        SetAside(path, "cannot be read");
        return;
    }
    std::ostringstream text;
    text << in.rdbuf();
    auto parsed = Parse(std::move(text).str());
    if (!parsed) {
        in.close();
        SetAside(path, "is damaged");
        return;
    }
    s.values = std::move(*parsed);
}

// Needs EnsureLoaded to have run, because that sets the folder. Memory changes only after the
// write succeeded, so a failed one leaves the old values readable.
void Commit(Map next) {
    State& s = S();
    std::string error = WriteFile(s.dir, s.dir + "/" + std::string(kFileName), Serialize(next));
    if (!error.empty()) {
        Log::Error("Settings not stored: " + error);
        throw PrefsWriteError();
    }
    s.values = std::move(next);
}

}  // namespace

// A variable that is set but empty counts as unset, and the last resort is a folder relative to
// the working directory.
std::string PlayerPrefs::DataDir() {
    const State& s = S();
    if (!s.dirOverride.empty()) return s.dirOverride;
    if (const char* d = std::getenv("LUDO_DATA_DIR"); d && *d) return d;
    if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x) return std::string(x) + "/ludo";
    if (const char* h = std::getenv("HOME"); h && *h) return std::string(h) + "/.local/share/ludo";
    return "ludo-data";
}

void PlayerPrefs::SetDataDir(std::string folder) {
    S().dirOverride = std::move(folder);
    Reload();
}

std::string PlayerPrefs::FilePath() { return DataDir() + "/" + std::string(kFileName); }

// Loses no change, since values enter the map only after they were written. The folder is worked
// out again at the next load.
void PlayerPrefs::Reload() {
    S().loaded = false;
    S().values.clear();
}

void PlayerPrefs::SetWriteHook(WriteHook hook) { S().hook = std::move(hook); }

bool PlayerPrefs::HasKey(std::string_view key) {
    EnsureLoaded();
    return S().values.find(key) != S().values.end();
}

std::optional<std::string> PlayerPrefs::Get(std::string_view key) {
    EnsureLoaded();
    auto it = S().values.find(key);
    if (it == S().values.end()) return std::nullopt;
    // Hands out a copy, which stays valid when a later change replaces the map.
    return it->second;
}

std::string PlayerPrefs::GetString(std::string_view key, std::string_view def) {
    auto v = Get(key);
    return v ? std::move(*v) : std::string(def);
}

void PlayerPrefs::SetString(std::string_view key, std::string_view value) {
    EnsureLoaded();
    auto it = S().values.find(key);
    // An unchanged value returns early and saves rewriting and flushing the whole file.
    if (it != S().values.end() && it->second == value) return;
    Map next = S().values;
    next[std::string(key)] = std::string(value);
    Commit(std::move(next));
}

void PlayerPrefs::DeleteKey(std::string_view key) {
    EnsureLoaded();
    auto it = S().values.find(key);
    if (it == S().values.end()) return;
    Map next = S().values;
    // The iterator found above belongs to the current map, so the entry is looked up again in the
    // copy.
    next.erase(next.find(key));
    Commit(std::move(next));
}

void PlayerPrefs::DeleteAll() {
    EnsureLoaded();
    if (S().values.empty()) return;
    // Writes a valid file with a count of 0 instead of removing it.
    Commit({});
}

float PlayerPrefs::GetFloat(std::string_view key, float def) {
    auto v = Get(key);
    if (!v) return def;
    // Text that is not a float in range gives the default, just like a missing key.
    return NumberText::ParseFloat(*v).value_or(def);
}

void PlayerPrefs::SetFloat(std::string_view key, float value) { SetString(key, NumberText::Format(value)); }

int PlayerPrefs::GetInt(std::string_view key, int def) {
    auto v = Get(key);
    if (!v) return def;
    return NumberText::ParseInt(*v).value_or(def);
}

void PlayerPrefs::SetInt(std::string_view key, int value) { SetString(key, NumberText::Format(int32_t{value})); }

}  // namespace ludo
