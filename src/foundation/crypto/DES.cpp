/*
 * Encrypts and decrypts with single DES in CBC mode, leaving both cipher and padding to RunCipher.
 * The layers build on each other: the byte variants check lengths and run the cipher, the text
 * variants add Base64, and the Default variants load key and vector from a packaged asset.
 */
#include "foundation/crypto/DES.h"

#include "foundation/crypto/CipherCore.h"
#include "foundation/crypto/Crypto.h"

namespace ludo {
namespace {

const EVP_CIPHER* CipherFor(std::string_view key, std::string_view iv) {
    if (key.size() != 8) throw CryptoError("DES key must be 8 bytes");
    if (iv.size() != 8) throw CryptoError("DES vector must be 8 bytes");
    return EVP_des_cbc();
}

}  // namespace

std::string DES::EncryptBytes(std::string_view bytes, std::string_view key, std::string_view iv) {
    return RunCipher(CipherFor(key, iv), true, true, key, iv, bytes);
}

std::string DES::DecryptBytes(std::string_view cipherText, std::string_view key, std::string_view iv) {
    const EVP_CIPHER* cipher = CipherFor(key, iv);
    // PKCS#7 adds at least one byte, so even empty text encrypts to 8 bytes. An empty cipher text
    // therefore cannot be valid here, while the zero-padded AES helper lets it through its length
    // check.
    if (cipherText.empty() || cipherText.size() % 8 != 0)
        throw CryptoError("DES cipher text is not a whole number of blocks");
    return RunCipher(cipher, false, true, key, iv, cipherText);
}

std::string DES::Encrypt(std::string_view text, std::string_view key, std::string_view iv) {
    return Base64::Encode(EncryptBytes(text, key, iv));
}

std::string DES::Decrypt(std::string_view base64, std::string_view key, std::string_view iv) {
    return DecryptBytes(Base64::Decode(base64), key, iv);
}

std::string DES::DefaultEncrypt(std::string_view text) {
    KeyAsset k = KeyAsset::Load(DefaultAsset);
    return Encrypt(text, k.key, k.iv);
}

std::string DES::DefaultDecrypt(std::string_view base64) {
    KeyAsset k = KeyAsset::Load(DefaultAsset);
    return Decrypt(base64, k.key, k.iv);
}

std::string DES::Key(std::string_view assetName) { return KeyAsset::Load(assetName).key; }
std::string DES::IV(std::string_view assetName) { return KeyAsset::Load(assetName).iv; }

}  // namespace ludo
