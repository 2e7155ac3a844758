#pragma once
// Number and text conversions shared by the reader, the writer and the tokens. Everything here is
// culture-independent: "." is always the decimal point.
#include <cstdint>
#include <string>
#include <string_view>

namespace ludo::json_text {

// General form with at most 7 (float) or 15 (double) significant digits, exponent as "E+07".
// For JSON, ".0" is appended to a text with neither "." nor "E", and NaN / infinities become null
// (JSON has no literal for them). The plain form writes "NaN", "Infinity", "-Infinity".
// Every finite value gives a text that reads back as its type: the few largest doubles, which would
// round up past the double range, are written as the largest 15-digit text below it.
void AppendFloat(std::string& out, float value, bool json);
void AppendDouble(std::string& out, double value, bool json);
void AppendInt(std::string& out, int64_t value);
void AppendUInt(std::string& out, uint64_t value);

// Lenient parses of a stored text: surrounding white space and a sign allowed.
bool ParseInt32(std::string_view text, int32_t& out);
bool ParseInt64(std::string_view text, int64_t& out);
bool ParseFloat(std::string_view text, float& out);
bool ParseDouble(std::string_view text, double& out);
// "true" / "false" in any letter case.
bool ParseBool(std::string_view text, bool& out);

// Appends a quoted JSON string: see JsonWriter for the escaping rules.
void AppendQuoted(std::string& out, std::string_view text);

// Appends the UTF-8 (WTF-8 for a lone surrogate) form of a code point or UTF-16 unit.
void AppendUtf8(std::string& out, uint32_t codePoint);

}  // namespace ludo::json_text
