#include "foundation/prefs/PlayerPrefs.h"

#include "foundation/crypto/Crypto.h"
#include "foundation/log/Log.h"
#include "foundation/prefs/NumberText.h"
#include "foundation/prefs/PrefsFiles.h"
#include "foundation/time/TimeSource.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <map>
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

struct State {
    std::string dirOverride;
    bool loaded = false;
    // The folder the values were read from; changes are written back there.
    std::string dir;
    Map values;
    // The file could not be read: nothing may replace it during this run.
    bool readOnly = false;
    PrefsFiles* files = nullptr;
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

class SystemFiles : public PrefsFiles {
public:
    int Open(const char* path, int flags, mode_t mode) override { return ::open(path, flags, mode); }
    ssize_t Read(int fd, void* buffer, size_t size) override { return ::read(fd, buffer, size); }
    ssize_t Write(int fd, const void* data, size_t size) override { return ::write(fd, data, size); }
    int Fsync(int fd) override { return ::fsync(fd); }
    int Close(int fd) override { return ::close(fd); }
    int Rename(const char* from, const char* to) override { return ::rename(from, to); }
    int Unlink(const char* path) override { return ::unlink(path); }
    int MakeDirs(const std::string& folder) override {
        std::error_code ec;
        fs::create_directories(folder, ec);
        if (!ec) return 0;
        errno = ec.value();
        return -1;
    }
};

PrefsFiles& Files() {
    PrefsFiles* f = S().files;
    return f ? *f : PrefsFiles::System();
}

// Writes the whole file through a temporary file; returns an error text, empty on success.
std::string WriteFile(const std::string& dir, const std::string& path, const std::string& data) {
    PrefsFiles& files = Files();
    if (files.MakeDirs(dir) != 0) return "cannot create " + dir + ": " + ErrnoText(errno);
    std::string tmp = path + ".tmp";
    auto fail = [&](int fd, const std::string& what) {
        int err = errno;
        if (fd >= 0) files.Close(fd);
        files.Unlink(tmp.c_str());  // best effort: the next start drops it anyway
        return what + " " + tmp + ": " + ErrnoText(err);
    };
    int fd = files.Open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return fail(-1, "cannot open");
    size_t done = 0;
    while (done < data.size()) {
        ssize_t n = files.Write(fd, data.data() + done, data.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            if (n == 0) errno = EIO;
            return fail(fd, "cannot write");
        }
        done += static_cast<size_t>(n);
    }
    if (files.Fsync(fd) != 0) return fail(fd, "cannot flush");
    // Some file systems report a failed write-back only here.
    if (files.Close(fd) != 0) return fail(-1, "cannot close");
    if (files.Rename(tmp.c_str(), path.c_str()) != 0) return fail(-1, "cannot rename");
    // The rename itself only lasts once the folder entry is on disk; until then a crash may bring the
    // old file back, so the change is not stored yet.
    int dfd = files.Open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0);
    if (dfd < 0) return "cannot open " + dir + " to flush the rename: " + ErrnoText(errno);
    if (files.Fsync(dfd) != 0) {
        int err = errno;
        files.Close(dfd);
        return "cannot flush " + dir + " after the rename: " + ErrnoText(err);
    }
    files.Close(dfd);  // nothing written through it, nothing to lose
    return {};
}

// Reads the whole file into text; 0 or the errno of the call that failed.
int ReadFile(const std::string& path, std::string& text) {
    PrefsFiles& files = Files();
    int fd = files.Open(path.c_str(), O_RDONLY | O_CLOEXEC, 0);
    if (fd < 0) return errno;
    char buffer[16384];
    for (;;) {
        ssize_t n = files.Read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            int err = errno;
            files.Close(fd);
            return err;
        }
        if (n == 0) break;
        text.append(buffer, static_cast<size_t>(n));
    }
    files.Close(fd);  // read-only: everything is in hand already
    return 0;
}

// A file that could not be read is kept as it is and nothing replaces it during this run.
void RefuseChanges(const std::string& path, const std::string& why) {
    State& s = S();
    s.values.clear();
    s.readOnly = true;
    Log::Error("Settings file " + path + " " + why + "; kept as it is, settings are not stored until the next start");
}

void EnsureLoaded() {
    State& s = S();
    if (s.loaded) return;
    s.loaded = true;
    s.readOnly = false;
    s.values.clear();
    s.dir = PlayerPrefs::DataDir();
    std::string path = s.dir + "/" + std::string(kFileName);
    std::string tmp = path + ".tmp";
    // A temporary file is a write that never reached its rename: the main file still holds the last
    // complete state.
    if (Files().Unlink(tmp.c_str()) == 0) Log::Info("Settings: dropped an unfinished write " + tmp);

    std::string text;
    int err = ReadFile(path, text);
    if (err == ENOENT || err == ENOTDIR) return;  // no file yet: an empty store
    if (err != 0) {
        RefuseChanges(path, "cannot be read (" + ErrnoText(err) + ")");
        return;
    }
    auto parsed = Parse(text);
    if (!parsed) {
        std::string aside = path + ".damaged-" + std::to_string(TimeSources::Unix().NowMs());
        if (Files().Rename(path.c_str(), aside.c_str()) != 0) {
            RefuseChanges(path, "is damaged and could not be set aside (" + ErrnoText(errno) + ")");
            return;
        }
        Log::Error("Settings file " + path + " is damaged; kept as " + aside + ", starting empty");
        return;
    }
    s.values = std::move(*parsed);
}

void Commit(Map next) {
    State& s = S();
    if (s.readOnly) {
        Log::Error("Settings not stored: the settings file could not be read at start");
        throw PrefsWriteError();
    }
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

void PlayerPrefs::SetFiles(PrefsFiles* files) { S().files = files; }

PrefsFiles& PrefsFiles::System() {
    static SystemFiles files;
    return files;
}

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
    // A read-only store refuses even this: the key may well be in the file it could not read.
    auto it = S().values.find(key);
    if (it == S().values.end() && !S().readOnly) return;
    Map next = S().values;
    if (auto at = next.find(key); at != next.end()) next.erase(at);
    Commit(std::move(next));
}

void PlayerPrefs::DeleteAll() {
    EnsureLoaded();
    if (S().values.empty() && !S().readOnly) return;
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
