/*
 * Turns a CryptoError from the AES calls into an empty result, so a caller can drop one message
 * without handling exceptions. The reason is written when error is not null and left alone on
 * success; other exception types pass through.
 */
#include "online/ws/WsCipher.h"

#include "foundation/crypto/AES.h"
#include "foundation/crypto/Crypto.h"

namespace ludo::WsCipher {

std::optional<std::string> Encrypt(std::string_view text, std::string_view key, std::string_view iv,
                                   std::string* error) {
    try {
        return AES::Encrypt(text, key, iv);
    } catch (const CryptoError& e) {
        if (error) *error = e.what();
        return std::nullopt;
    }
}

std::optional<std::string> Decrypt(std::string_view base64, std::string_view key, std::string_view iv,
                                   std::string* error) {
    try {
        return AES::Decrypt(base64, key, iv);
    } catch (const CryptoError& e) {
        if (error) *error = e.what();
        return std::nullopt;
    }
}

}  // namespace ludo::WsCipher
