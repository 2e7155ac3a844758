#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace ludo {

// How numbers and booleans are written into, and read back from, the settings stores. Independent of
// the process locale: the decimal separator is always ".", floating values use the shortest text that
// reads back to the same value ("0.5", "1e+20"), booleans are "True" / "False".
namespace NumberText {

std::string Format(int32_t value);
std::string Format(int64_t value);
std::string Format(float value);
std::string Format(double value);
std::string Format(bool value);

// Surrounding blanks and one leading sign ('+' or '-') are accepted; anything else that is not a whole
// number in range gives nothing.
std::optional<int32_t> ParseInt(std::string_view text);
std::optional<int64_t> ParseLong(std::string_view text);
// Decimal or exponent form with "." as separator, surrounding blanks, a leading sign; "inf" and "nan".
std::optional<float> ParseFloat(std::string_view text);
std::optional<double> ParseDouble(std::string_view text);
// "true" / "false" in any letter case, surrounding blanks allowed.
std::optional<bool> ParseBool(std::string_view text);

}  // namespace NumberText
}  // namespace ludo
