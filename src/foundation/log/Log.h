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
    // Whether a line of this level reaches the sink. Callers that build a line only for the log
    // (numbers turned to text, joined parts) ask first on busy paths.
    static bool Wants(Level level);

    // Replaces the sink (default: stderr); returns the previous one. An empty sink restores the default.
    // Lines below `lowest` are not given to the sink (a sink that keeps only errors says so here).
    static Sink SetSink(Sink sink, Level lowest = Level::Info);
    // What the default sink does with a line: normal lines to stdout, error lines to stderr.
    static void ToTerminal(Level level, std::string_view line);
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
