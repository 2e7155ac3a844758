#pragma once
#include <string>
#include <string_view>

#include "foundation/core/Result.h"

namespace ludo {

// The optional message cipher: AES-CBC with zero padding, Base64 on the wire.
namespace WsCipher {
Result<std::string> Encrypt(std::string_view text, std::string_view key, std::string_view iv);
Result<std::string> Decrypt(std::string_view base64, std::string_view key, std::string_view iv);
}  // namespace WsCipher

}  // namespace ludo
