#pragma once
#include <string>
#include <string_view>

namespace ludo {

// AES in CBC mode with zero padding: the last block is filled with 0x00 bytes (no extra block when the
// length is already a multiple of 16), and decrypting drops every trailing 0x00 byte. Keys are 16, 24
// or 32 bytes, vectors 16 bytes. Failures throw CryptoError.
class AES {
public:
    static constexpr const char* DefaultAsset = "AESKey";

    // Text in, Base64 text out.
    static std::string Encrypt(std::string_view text, std::string_view key, std::string_view iv);
    // Base64 text in, text out without its trailing 0x00 bytes.
    static std::string Decrypt(std::string_view base64, std::string_view key, std::string_view iv);

    // Raw bytes both ways; DecryptBytes also drops the trailing 0x00 bytes.
    static std::string EncryptBytes(std::string_view bytes, std::string_view key, std::string_view iv);
    static std::string DecryptBytes(std::string_view cipher, std::string_view key, std::string_view iv);

    // The same with the packaged "AESKey" asset.
    static std::string DefaultEncrypt(std::string_view text);
    static std::string DefaultDecrypt(std::string_view base64);

    // The `key` and `iv` text fields of a packaged key asset.
    static std::string Key(std::string_view assetName = DefaultAsset);
    static std::string IV(std::string_view assetName = DefaultAsset);
};

}  // namespace ludo
