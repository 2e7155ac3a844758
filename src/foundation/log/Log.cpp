#include "foundation/log/Log.h"

#include <atomic>
#include <cstdio>
#include <mutex>

namespace ludo {
namespace {

std::mutex& SinkMutex() {
    static std::mutex m;
    return m;
}

Log::Sink& CurrentSink() {
    static Log::Sink sink;
    return sink;
}

// The least level the current sink takes; read without the lock by Wants().
std::atomic<int> g_lowest{static_cast<int>(Log::Level::Info)};

void Emit(Log::Level level, std::string_view line) {
    std::lock_guard lock(SinkMutex());
    auto& sink = CurrentSink();
    if (sink) {
        sink(level, line);
        return;
    }
    Log::ToTerminal(level, line);
}

}  // namespace

void Log::ToTerminal(Level level, std::string_view line) {
    std::FILE* out = level == Level::Error ? stderr : stdout;
    std::fprintf(out, "%s%.*s\n", level == Level::Error ? "[E] " : "", static_cast<int>(line.size()), line.data());
    std::fflush(out);
}

bool Log::Wants(Level level) { return static_cast<int>(level) >= g_lowest.load(std::memory_order_relaxed); }

void Log::Info(std::string_view line) {
    if (Wants(Level::Info)) Emit(Level::Info, line);
}
void Log::Error(std::string_view line) { Emit(Level::Error, line); }

Log::Sink Log::SetSink(Sink sink, Level lowest) {
    std::lock_guard lock(SinkMutex());
    Sink previous = std::move(CurrentSink());
    CurrentSink() = std::move(sink);
    // The default sink writes everything.
    g_lowest.store(static_cast<int>(CurrentSink() ? lowest : Level::Info), std::memory_order_relaxed);
    return previous;
}

LogCapture::LogCapture() {
    // The sink keeps a pointer to this object, so it must be replaced before the object goes;
    // nested captures have to end in reverse order.
    previous_ = Log::SetSink([this](Log::Level level, std::string_view text) {
        lines_.push_back({level, std::string(text)});
    });
}

LogCapture::~LogCapture() { Log::SetSink(std::move(previous_)); }

bool LogCapture::Contains(std::string_view fragment) const {
    for (const auto& l : lines_)
        if (l.text.find(fragment) != std::string::npos) return true;
    return false;
}

bool LogCapture::ContainsError(std::string_view fragment) const {
    for (const auto& l : lines_)
        if (l.level == Log::Level::Error && l.text.find(fragment) != std::string::npos) return true;
    return false;
}

std::string LogCapture::All() const {
    std::string all;
    for (const auto& l : lines_) {
        all += l.level == Log::Level::Error ? "[E] " : "";
        all += l.text;
        all += '\n';
    }
    return all;
}

}  // namespace ludo
