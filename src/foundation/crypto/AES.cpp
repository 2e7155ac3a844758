/*
 * Encrypts and decrypts with AES in CBC mode, doing the zero padding here and leaving the cipher
 * work to RunCipher with OpenSSL's own padding switched off. The text variants wrap the byte
 * variants in Base64, and the Default variants take key and vector from a packaged asset.
 */
#include "foundation/crypto/AES.h"

#include "foundation/crypto/CipherCore.h"
#include "foundation/crypto/Crypto.h"

namespace ludo {
namespace {

const EVP_CIPHER* CipherFor(std::string_view key, std::string_view iv) {
    // OpenSSL receives bare pointers without lengths, so a short key or vector has to be stopped
    // here or it would be read past its end.
    if (iv.size() != 16) throw CryptoError("AES vector must be 16 bytes");
    switch (key.size()) {
        case 16: return EVP_aes_128_cbc();
        case 24: return EVP_aes_192_cbc();
        case 32: return EVP_aes_256_cbc();
        default: throw CryptoError("AES key must be 16, 24 or 32 bytes");
    }
}

}  // namespace

std::string AES::EncryptBytes(std::string_view bytes, std::string_view key, std::string_view iv) {
    const EVP_CIPHER* cipher = CipherFor(key, iv);
    std::string padded(bytes);
    // Rounds up to whole blocks: 5 bytes become 16, 16 stay 16 and 17 become 32.
    padded.resize((padded.size() + 15) / 16 * 16, '\0');
    return RunCipher(cipher, true, false, key, iv, padded);
}

std::string AES::DecryptBytes(std::string_view cipherText, std::string_view key, std::string_view iv) {
    const EVP_CIPHER* cipher = CipherFor(key, iv);
    // Zero is a multiple of 16, so empty input passes this check.
    if (cipherText.size() % 16 != 0) throw CryptoError("AES cipher text is not a whole number of blocks");
    std::string plain = RunCipher(cipher, false, false, key, iv, cipherText);
    while (!plain.empty() && plain.back() == '\0') plain.pop_back();
    return plain;
}

std::string AES::Encrypt(std::string_view text, std::string_view key, std::string_view iv) {
    return Base64::Encode(EncryptBytes(text, key, iv));
}

std::string AES::Decrypt(std::string_view base64, std::string_view key, std::string_view iv) {
    return DecryptBytes(Base64::Decode(base64), key, iv);
}

std::string AES::DefaultEncrypt(std::string_view text) {
    KeyAsset k = KeyAsset::Load(DefaultAsset);
    return Encrypt(text, k.key, k.iv);
}

std::string AES::DefaultDecrypt(std::string_view base64) {
    KeyAsset k = KeyAsset::Load(DefaultAsset);
    return Decrypt(base64, k.key, k.iv);
}

std::string AES::Key(std::string_view assetName) { return KeyAsset::Load(assetName).key; }
std::string AES::IV(std::string_view assetName) { return KeyAsset::Load(assetName).iv; }

}  // namespace ludo
