#pragma once
#include <stdexcept>
#include <string>

namespace ludo {

// Base of every error raised by the JSON layer.
class JsonException : public std::runtime_error {
public:
    explicit JsonException(const std::string& message) : std::runtime_error(message) {}
};

// An operation the token's kind does not support, or a value that cannot become a token.
class JInvalidTypeException : public JsonException {
public:
    explicit JInvalidTypeException(const std::string& message) : JsonException(message) {}
};

// An array index outside the array.
class JIndexOutOfRangeException : public JsonException {
public:
    explicit JIndexOutOfRangeException(const std::string& message) : JsonException(message) {}
};

// Deepest nesting of arrays and objects the reader builds and the writer writes. Real messages stay
// far below it; hostile input such as thousands of "[" fails cleanly instead of exhausting the stack.
inline constexpr int JsonMaxDepth = 512;

}  // namespace ludo
