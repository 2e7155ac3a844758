#include "foundation/log/LogFile.h"

#include <cerrno>
#include <cstring>
#include <ctime>

#include "foundation/time/TimeSource.h"

namespace ludo {

LogFile::LogFile(std::string path, uint64_t maxBytes, int keep)
    : path_(std::move(path)), maxBytes_(maxBytes < 1024 ? 1024 : maxBytes), keep_(keep < 0 ? 0 : keep) {
    Open("a");
}

LogFile::~LogFile() {
    if (file_) std::fclose(file_);
}

void LogFile::Open(const char* mode) {
    file_ = std::fopen(path_.c_str(), mode);
    if (!file_) {
        error_ = std::strerror(errno);
        return;
    }
    error_.clear();
    std::fseek(file_, 0, SEEK_END);
    long at = std::ftell(file_);
    size_ = at > 0 ? static_cast<uint64_t>(at) : 0;
}

void LogFile::Rotate() {
    std::fclose(file_);
    file_ = nullptr;
    auto numbered = [&](int n) { return path_ + "." + std::to_string(n); };
    bool moved = true;
    if (keep_ > 0) {
        std::remove(numbered(keep_).c_str());
        for (int n = keep_ - 1; n >= 1; --n) std::rename(numbered(n).c_str(), numbered(n + 1).c_str());
        moved = std::rename(path_.c_str(), numbered(1).c_str()) == 0;
    }
    // Without older files to keep (or when the move failed) the file starts over: the limit holds.
    Open(keep_ > 0 && moved ? "a" : "w");
}

void LogFile::Write(Log::Level level, std::string_view line) {
    if (!file_) return;
    int64_t ms = TimeSources::Unix().NowMs();
    std::time_t seconds = static_cast<std::time_t>(ms / 1000);
    std::tm local{};
    localtime_r(&seconds, &local);
    char stamp[40];
    size_t n = std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &local);
    std::snprintf(stamp + n, sizeof stamp - n, ".%03d ", static_cast<int>(ms % 1000));
    std::string text = stamp;
    if (level == Log::Level::Error) text += "[E] ";
    text.append(line);
    text += '\n';
    if (size_ > 0 && size_ + text.size() > maxBytes_) {
        Rotate();
        if (!file_) return;
    }
    size_ += std::fwrite(text.data(), 1, text.size(), file_);
    std::fflush(file_);
}

Log::Sink LogFile::Tee(std::shared_ptr<LogFile> file, Log::Level terminalLowest) {
    return [file = std::move(file), terminalLowest](Log::Level level, std::string_view line) {
        if (file) file->Write(level, line);
        if (static_cast<int>(level) >= static_cast<int>(terminalLowest)) Log::ToTerminal(level, line);
    };
}

}  // namespace ludo
