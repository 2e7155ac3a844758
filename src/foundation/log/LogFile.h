#pragma once
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

#include "foundation/log/Log.h"

namespace ludo {

// The log kept on disk: every line, stamped with the local time, appended and flushed at once so a
// crash loses nothing written before it. When the file would pass `maxBytes` it becomes "<name>.1"
// (the older ones move up to "<name>.<keep>", the oldest is dropped), so the log never takes more
// than (keep + 1) * maxBytes.
//
//     auto file = std::make_shared<LogFile>(LogFile::PathIn(dataDir));
//     Log::SetSink(LogFile::Tee(file, /*terminalLowest=*/Log::Level::Error));
class LogFile {
public:
    static constexpr std::string_view kFileName = "ludo.log";
    static constexpr uint64_t kMaxBytes = 1024 * 1024;
    static constexpr int kKeep = 2;

    explicit LogFile(std::string path, uint64_t maxBytes = kMaxBytes, int keep = kKeep);
    ~LogFile();
    LogFile(const LogFile&) = delete;
    LogFile& operator=(const LogFile&) = delete;

    static std::string PathIn(const std::string& dataDir) { return dataDir + "/" + std::string(kFileName); }

    // The file could be opened; otherwise Error() says why and lines are dropped.
    bool Ok() const { return file_ != nullptr; }
    const std::string& Error() const { return error_; }
    const std::string& Path() const { return path_; }

    void Write(Log::Level level, std::string_view line);

    // A sink that gives every line to the file and lines from `terminalLowest` up to the terminal.
    static Log::Sink Tee(std::shared_ptr<LogFile> file, Log::Level terminalLowest);

private:
    void Open(const char* mode);
    void Rotate();

    std::string path_;
    uint64_t maxBytes_;
    int keep_;
    std::FILE* file_ = nullptr;
    uint64_t size_ = 0;
    std::string error_;
};

}  // namespace ludo
