#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "foundation/json/JsonException.h"

namespace ludo {

// Streaming writer into one text buffer. Compact by default; PrettyPrint puts every item on its own
// line indented by IndentValue TABs per level. With Validate on, misplaced writes raise JsonException.
// Strings are UTF-8 (lone surrogates as WTF-8); every non-ASCII UTF-16 unit is written as \uXXXX and
// an invalid UTF-8 byte as the \u00XX escape of its Latin-1 value, so any text yields valid JSON.
class JsonWriter {
public:
    JsonWriter() = default;

    bool PrettyPrint = false;
    int IndentValue = 1;
    bool Validate = true;

    void WriteObjectStart();
    void WritePropertyName(std::string_view name);
    void WriteObjectEnd();
    void WriteArrayStart();
    void WriteArrayEnd();

    void Write(std::string_view text);
    void Write(const char* text);  // nullptr writes null
    void Write(const std::string& text) { Write(std::string_view(text)); }
    void Write(bool value);
    void Write(int32_t value);
    void Write(int64_t value);
    void Write(uint64_t value);
    void Write(float value);
    void Write(double value);
    template <class T>
        requires(std::is_integral_v<T> && !std::is_same_v<T, bool> && !std::is_same_v<T, int32_t> &&
                 !std::is_same_v<T, int64_t> && !std::is_same_v<T, uint64_t>)
    void Write(T value) {
        if constexpr (std::is_signed_v<T>) Write(static_cast<int64_t>(value));
        else Write(static_cast<uint64_t>(value));
    }
    // An absent text.
    void WriteNull();

    // Forgets everything written.
    void Reset();
    // Room for n bytes of text before the buffer has to grow.
    void Reserve(size_t n) { out_.reserve(n); }
    std::string ToString() const { return out_; }
    const std::string& Text() const { return out_; }
    std::string TakeText() { return std::move(out_); }

    static constexpr int MaxDepth = JsonMaxDepth;

private:
    struct Context {
        bool inArray = false;
        bool inObject = false;
        bool expectingValue = false;
        int32_t count = 0;
    };
    void BeforeValue(bool scalar);
    void NewLine();
    void PushContext(bool array);
    void WriteString(std::string_view text);

    std::string out_;
    std::vector<Context> stack_;
    Context top_{};
    bool done_ = false;
};

}  // namespace ludo
