#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "foundation/json/JsonException.h"
#include "foundation/json/JsonToken.h"

namespace ludo {

// The current token's value: int32 for Int, int64 (or uint64 for literals above the int64 range)
// for Long, float for Float, double for Double, text for String and PropertyName, bool for Boolean,
// nothing otherwise.
using JsonValue = std::variant<std::monostate, int32_t, int64_t, uint64_t, float, double, std::string, bool>;

// Pull reader over one JSON text (UTF-8). The text must outlive the reader. Several top-level values
// written one after another are read in turn. Errors raise JsonException; a reader that has raised
// is not used further.
class JsonReader {
public:
    explicit JsonReader(std::string_view text);

    bool AllowComments = true;
    bool AllowSingleQuotedStrings = true;

    // Advances to the next token: true when one was read, false at the end of the input.
    bool Read();

    JsonToken Token() const { return token_; }
    JsonValue Value() const;
    bool EndOfInput() const { return endOfInput_; }
    // A complete top-level value has just been read.
    bool EndOfJson() const { return endOfJson_; }

    // Typed access to the current value, valid for the matching token kind.
    int32_t IntValue() const { return static_cast<int32_t>(int_); }
    int64_t LongValue() const { return int_; }
    // For a Long token: the literal was above the int64 range and ULongValue() holds it.
    bool IsUnsigned() const { return unsigned_; }
    uint64_t ULongValue() const { return static_cast<uint64_t>(int_); }
    float FloatValue() const { return static_cast<float>(double_); }
    double DoubleValue() const { return double_; }
    bool BoolValue() const { return int_ != 0; }
    const std::string& StringValue() const { return StringRef(); }
    // The current text without a copy; valid until the next Read.
    std::string_view StringView() const { return view_; }
    // Moves the current text out (String and PropertyName tokens).
    std::string TakeString() {
        if (StringInInput()) return std::string(view_);
        std::string out = std::move(string_);
        string_.clear();
        view_ = string_;
        return out;
    }
    // The current text is a slice of the input (it had no escapes), so StringView() stays valid for
    // as long as the input does.
    bool StringInInput() const { return view_.data() != string_.data(); }
    // The current text, for callers that move it where it belongs.
    std::string& StringRef() const {
        // Texts without escapes are not copied out of the input until someone asks for them.
        if (view_.data() != string_.data()) {
            string_.assign(view_);
            view_ = string_;
        }
        return string_;
    }

    // Nesting depth of the current position (open arrays and objects).
    int Depth() const { return depth_; }

    static constexpr int MaxDepth = JsonMaxDepth;

private:
    int NextLexeme();
    void SkipSpace();
    void LexString(char quote);
    void LexNumber();
    void LexLiteral(std::string_view word);
    [[noreturn]] void InvalidChar(size_t pos) const;
    [[noreturn]] void InvalidToken(int32_t token) const;
    [[noreturn]] void Incomplete() const;
    [[noreturn]] void TooDeep() const;

    std::string_view text_;
    size_t pos_ = 0;
    JsonToken token_ = JsonToken::None;
    bool endOfInput_ = false;
    bool endOfJson_ = false;
    bool unsigned_ = false;
    bool floatLiteral_ = false;
    int64_t int_ = 0;
    double double_ = 0;
    mutable std::string string_;
    mutable std::string_view view_;
    // One entry per open container: the state to return to once it closes.
    uint8_t stack_[JsonMaxDepth];
    int depth_ = 0;
    uint8_t state_ = 0;
};

}  // namespace ludo
