#pragma once
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace ludo {

// Raised for text that is not Base64, cipher text that does not decrypt, a key or vector of the
// wrong length, or a missing key asset. Callers that read stored or packaged data let it propagate.
class CryptoError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Byte strings are carried in std::string: text is taken as its UTF-8 bytes.
namespace Base64 {
// Standard alphabet with '=' padding, no line breaks.
std::string Encode(std::string_view bytes);
// Throws CryptoError for anything but canonical padded Base64 (white space is not accepted).
std::string Decode(std::string_view text);
}  // namespace Base64

namespace MD5 {
// 16 raw digest bytes.
std::string Digest(std::string_view bytes);
// 32 lowercase hexadecimal characters.
std::string Hex(std::string_view bytes);
}  // namespace MD5

namespace Hex {
// Two lowercase hexadecimal digits a byte.
std::string Encode(std::string_view bytes);
// Nothing for an odd length or any character but 0-9 and a-f: signed texts have one spelling.
std::optional<std::string> Decode(std::string_view lowercase);
}  // namespace Hex

namespace HmacSha256 {
// 32 raw bytes; empty when libcrypto fails.
std::string Digest(std::string_view key, std::string_view message);
}  // namespace HmacSha256

// Whether a and b hold the same bytes, taking as long wherever they differ, so a forged signature
// learns nothing from the time its rejection takes. Lengths are not secret.
bool SameBytes(std::string_view a, std::string_view b);

}  // namespace ludo
