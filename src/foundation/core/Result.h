#pragma once
#include <optional>
#include <string>
#include <utility>

namespace ludo {

// What a step that can fail gives back: its value, or why it failed, in words fit for the log.
//
//     Result<int> ParsePort(std::string_view text) {
//         if (text.empty()) return Fail("no port given");
//         return port;
//     }
//     Result<int> port = ParsePort(arg);
//     if (!port) return Fail("--port: " + port.Error());
//     Listen(*port);
//
// Result<> (no value) says only whether it worked. This is the one way code outside the JSON layer
// reports a failure; the JSON layer keeps its exceptions.
struct Failure {
    std::string message;
};

inline Failure Fail(std::string message) { return Failure{std::move(message)}; }

template <class T = void>
class [[nodiscard]] Result {
public:
    Result(T value) : value_(std::move(value)) {}
    Result(Failure failure) : error_(std::move(failure.message)) {}

    bool Ok() const { return value_.has_value(); }
    explicit operator bool() const { return Ok(); }
    // Only when Ok().
    T& Value() & { return *value_; }
    const T& Value() const& { return *value_; }
    T&& Value() && { return std::move(*value_); }
    T& operator*() & { return *value_; }
    const T& operator*() const& { return *value_; }
    T* operator->() { return &*value_; }
    const T* operator->() const { return &*value_; }
    T ValueOr(T fallback) const& { return value_ ? *value_ : std::move(fallback); }
    // Empty when Ok().
    const std::string& Error() const { return error_; }

private:
    std::optional<T> value_;
    std::string error_;
};

template <>
class [[nodiscard]] Result<void> {
public:
    Result() = default;
    Result(Failure failure) : failed_(true), error_(std::move(failure.message)) {}

    bool Ok() const { return !failed_; }
    explicit operator bool() const { return Ok(); }
    const std::string& Error() const { return error_; }

private:
    bool failed_ = false;
    std::string error_;
};

}  // namespace ludo
