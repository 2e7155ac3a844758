#pragma once
#include <cstdint>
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

}  // namespace ludo
