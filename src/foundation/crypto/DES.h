#pragma once
#include <string>
#include <string_view>

namespace ludo {

// Single DES in CBC mode with PKCS#7 padding; 8-byte key and 8-byte vector given as ASCII text.
// Only the packaged build file uses it. Failures throw CryptoError.
class DES {
public:
    static constexpr const char* DefaultAsset = "DESKey";

    // Text in, Base64 text out.
    static std::string Encrypt(std::string_view text, std::string_view key, std::string_view iv);
    // Base64 text in, text out.
    static std::string Decrypt(std::string_view base64, std::string_view key, std::string_view iv);

    static std::string EncryptBytes(std::string_view bytes, std::string_view key, std::string_view iv);
    static std::string DecryptBytes(std::string_view cipher, std::string_view key, std::string_view iv);

    // The same with the packaged "DESKey" asset.
    static std::string DefaultEncrypt(std::string_view text);
    static std::string DefaultDecrypt(std::string_view base64);

    static std::string Key(std::string_view assetName = DefaultAsset);
    static std::string IV(std::string_view assetName = DefaultAsset);
};

}  // namespace ludo
