#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace ludo {

// The optional message cipher: AES-CBC with zero padding, Base64 on the wire. Failures give nothing,
// with the reason in *error.
namespace WsCipher {
std::optional<std::string> Encrypt(std::string_view text, std::string_view key, std::string_view iv,
                                   std::string* error = nullptr);
std::optional<std::string> Decrypt(std::string_view base64, std::string_view key, std::string_view iv,
                                   std::string* error = nullptr);
}  // namespace WsCipher

}  // namespace ludo
