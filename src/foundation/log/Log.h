#pragma once
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace ludo {

// The one log of the program: normal lines and error lines. Tests capture it with a sink.
// Never write passwords, tokens or login data here.
class Log {
public:
    enum class Level { Info, Error };
    using Sink = std::function<void(Level, std::string_view)>;

    static void Info(std::string_view line);
    static void Error(std::string_view line);

    // Replaces the sink (default: stderr); returns the previous one. An empty sink restores the default.
    static Sink SetSink(Sink sink);
};

// Captures every line for the lifetime of the object, then restores the previous sink.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    struct Line { Log::Level level; std::string text; };
    const std::vector<Line>& Lines() const { return lines_; }
    bool Contains(std::string_view fragment) const;
    bool ContainsError(std::string_view fragment) const;
    std::string All() const;
    void Clear() { lines_.clear(); }

private:
    std::vector<Line> lines_;
    Log::Sink previous_;
};

}  // namespace ludo
