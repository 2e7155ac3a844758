/*
 * Runs AES over one message and turns a CryptoError into a failed Result, so the socket client can
 * log the text and carry on; any other exception passes through.
 */
#include "online/ws/WsCipher.h"

#include "foundation/crypto/AES.h"
#include "foundation/crypto/Crypto.h"

namespace ludo::WsCipher {

Result<std::string> Encrypt(std::string_view text, std::string_view key, std::string_view iv) {
    try {
        return AES::Encrypt(text, key, iv);
    } catch (const CryptoError& e) {
        return Fail(e.what());
    }
}

Result<std::string> Decrypt(std::string_view base64, std::string_view key, std::string_view iv) {
    try {
        return AES::Decrypt(base64, key, iv);
    } catch (const CryptoError& e) {
        return Fail(e.what());
    }
}

}  // namespace ludo::WsCipher
