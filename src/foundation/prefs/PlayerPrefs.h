#pragma once
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace ludo {

class PrefsFiles;

// Raised when a change cannot be stored: the settings file cannot be written, or it could not be read
// at start and so is kept as it is. The value that was being set is not kept.
class PrefsWriteError : public std::runtime_error {
public:
    PrefsWriteError() : std::runtime_error("Could not store preference value") {}
};

// The persistent string settings of this user: one file, "settings.prefs", in the data folder.
// Every change is written through at once and crash-safe (temporary file, fsync, rename, fsync of the
// folder), so a crash leaves either the old or the new value; a change is reported stored only once
// every one of those steps has succeeded. Main thread only.
//
// At the first access the file is read. No file is an empty store. A file read in full that fails
// its check is damaged: it is set aside under a ".damaged-<unix ms>" name and the store starts empty.
// A file that cannot be read (an I/O error, no file descriptor left, or a damaged file that cannot be
// set aside) is never replaced: the error is logged, the store is empty and read-only for the run
// (every change throws PrefsWriteError), and the file is read again at the next start (Reload).
//
// Data folder, in order: SetDataDir (the program's --data option, tests), $LUDO_DATA_DIR,
// $XDG_DATA_HOME/ludo, ~/.local/share/ludo.
class PlayerPrefs {
public:
    static bool HasKey(std::string_view key);
    static std::optional<std::string> Get(std::string_view key);
    static std::string GetString(std::string_view key, std::string_view def = {});
    // Throws PrefsWriteError when the file cannot be written.
    static void SetString(std::string_view key, std::string_view value);
    static void DeleteKey(std::string_view key);
    static void DeleteAll();
    // Every change is already on disk; kept so callers can mark the points where they expect that.
    static void Save() {}

    // Plain numbers (volumes, counters), written as locale-independent text (NumberText).
    static float GetFloat(std::string_view key, float def);
    static void SetFloat(std::string_view key, float value);
    static int GetInt(std::string_view key, int def);
    static void SetInt(std::string_view key, int value);

    static std::string DataDir();
    // Switches folder; the file there is read at the next access. Empty = back to the environment.
    static void SetDataDir(std::string folder);
    static std::string FilePath();
    // Forgets what is in memory; the next access reads the file again.
    static void Reload();

    // The file calls to use from now on (not owned); nullptr gives the real ones back.
    static void SetFiles(PrefsFiles* files);
};

}  // namespace ludo
