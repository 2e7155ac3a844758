#pragma once
// Shared by the AES and DES helpers only.
#include <openssl/evp.h>

#include <string>
#include <string_view>

namespace ludo {

struct CryptoProviders {
    // Loads the OpenSSL providers the ciphers need, once per process.
    static void Ensure();
};

// One whole encryption or decryption; throws CryptoError on any failure.
std::string RunCipher(const EVP_CIPHER* cipher, bool encrypt, bool pkcs7, std::string_view key,
                      std::string_view iv, std::string_view data);

// The `key` and `iv` text fields of the packaged key asset `name` (file "<name>.json"), cached per
// asset root; throws CryptoError when the asset is missing or malformed.
struct KeyAsset {
    std::string key;
    std::string iv;
    static KeyAsset Load(std::string_view name);
};

}  // namespace ludo
