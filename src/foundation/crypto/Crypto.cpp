/*
 * Turns byte strings into Base64, hexadecimal, MD5 and HMAC-SHA256 forms and back where that is
 * possible, and runs whole-message ciphers through OpenSSL's EVP interface. The decoders are
 * strict, so a byte string has one accepted spelling apart from blanks in Base64. MD5 digests and
 * ciphers first pass through one shared step that loads the OpenSSL providers for the life of the
 * process. Base64 and cipher failures are thrown as CryptoError, while hexadecimal and HMAC
 * failures come back as an empty result.
 */
#include "foundation/crypto/Crypto.h"

#include "foundation/crypto/CipherCore.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/provider.h>

#include <memory>

namespace ludo {
namespace {

bool IsBase64Char(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/';
}

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

}  // namespace

namespace Base64 {

std::string Encode(std::string_view bytes) {
    if (bytes.empty()) return {};
    // EVP_EncodeBlock writes a terminating NUL after the 4*ceil(n/3) characters.
    std::string out(4 * ((bytes.size() + 2) / 3) + 1, '\0');
    int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                            reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()));
    if (n < 0) throw CryptoError("Base64 encoding failed");
    // The returned count leaves out the terminating NUL, so this cuts it off: 1 byte gets a
    // 5-character buffer and ends as 4 characters.
    out.resize(static_cast<size_t>(n));
    return out;
}

std::string Decode(std::string_view text) {
    // Line breaks and blanks are tolerated (a packaged file may end with a newline); nothing else is.
    std::string clean;
    clean.reserve(text.size());
    for (char c : text)
        if (!IsSpace(c)) clean += c;
    // Text made only of blanks decodes to nothing. Leaving here also keeps the index from the end
    // below within bounds, as at least four characters remain.
    if (clean.empty()) return {};
    if (clean.size() % 4 != 0) throw CryptoError("Invalid Base64 text: length is not a multiple of 4");
    // At most two '=' count as padding. A third one stays in the range checked next and is
    // rejected there as an unexpected character.
    size_t pad = 0;
    while (pad < 2 && clean[clean.size() - 1 - pad] == '=') ++pad;
    for (size_t i = 0; i < clean.size() - pad; ++i)
        if (!IsBase64Char(clean[i])) throw CryptoError("Invalid Base64 text: unexpected character");
    // The bits after the last whole byte must be zero, or two texts would decode to the same bytes.
    if (pad > 0) {
        static constexpr std::string_view alphabet =
            "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
        // The loop above has already accepted this character, so find always succeeds. One '='
        // leaves 2 spare bits in the last character and two leave 4. "QQ==" ends in Q = 16, whose
        // low 4 bits are zero, and gives "A"; "QR==" ends in R = 17 and is refused.
        size_t last = alphabet.find(clean[clean.size() - 1 - pad]);
        if ((last & (pad == 1 ? 0x03u : 0x0Fu)) != 0) throw CryptoError("Invalid Base64 text: not canonical");
    }
    std::string out(clean.size() / 4 * 3, '\0');
    int n = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                            reinterpret_cast<const unsigned char*>(clean.data()), static_cast<int>(clean.size()));
    if (n < 0) throw CryptoError("Invalid Base64 text");
    // EVP_DecodeBlock counts the bytes the padding stands for.
    out.resize(static_cast<size_t>(n) - pad);
    return out;
}

}  // namespace Base64

namespace MD5 {

std::string Digest(std::string_view bytes) {
    CryptoProviders::Ensure();
    unsigned char md[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    if (EVP_Digest(bytes.data(), bytes.size(), md, &len, EVP_md5(), nullptr) != 1)
        throw CryptoError("MD5 digest failed");
    return std::string(reinterpret_cast<const char*>(md), len);
}

// A name before "::" is looked up among namespaces and types only, so Hex::Encode reaches the Hex
// namespace although this function is also called Hex.
std::string Hex(std::string_view bytes) { return Hex::Encode(Digest(bytes)); }

}  // namespace MD5

namespace Hex {

std::string Encode(std::string_view bytes) {
    static constexpr char digits[] = "0123456789abcdef";
    std::string out;
    out.reserve(bytes.size() * 2);
    // Unsigned, because a plain char may be negative from 0x80 up and would index outside the
    // digit table. 0xAF gives 10 and 15, written "af".
    for (unsigned char b : bytes) {
        out += digits[b >> 4];
        out += digits[b & 0xF];
    }
    return out;
}

std::optional<std::string> Decode(std::string_view lowercase) {
    // Gives -1 for anything else, uppercase included, which makes the whole text fail. "7f"
    // becomes 7 * 16 + 15 = 127.
    auto digit = [](char c) {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        return -1;
    };
    if (lowercase.size() % 2 != 0) return std::nullopt;
    std::string out(lowercase.size() / 2, '\0');
    for (size_t i = 0; i < out.size(); ++i) {
        int hi = digit(lowercase[2 * i]), lo = digit(lowercase[2 * i + 1]);
        if (hi < 0 || lo < 0) return std::nullopt;
        out[i] = static_cast<char>(hi * 16 + lo);
    }
    return out;
}

}  // namespace Hex

namespace HmacSha256 {

std::string Digest(std::string_view key, std::string_view message) {
    unsigned char mac[32];
    unsigned int len = 0;
    if (HMAC(EVP_sha256(), key.data(), static_cast<int>(key.size()),
             reinterpret_cast<const unsigned char*>(message.data()), message.size(), mac, &len) == nullptr ||
        len != sizeof mac)
        return {};
    return std::string(reinterpret_cast<const char*>(mac), len);
}

}  // namespace HmacSha256

bool SameBytes(std::string_view a, std::string_view b) {
    // The length test must come first: CRYPTO_memcmp reads a.size() bytes from both sides.
    return a.size() == b.size() && CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

void CryptoProviders::Ensure() {
    // Single DES only exists in the legacy provider; loading any provider explicitly disables the
    // implicit default one, so both are loaded. Unloaded again at exit.
    struct Loaded {
        OSSL_PROVIDER* legacy = OSSL_PROVIDER_load(nullptr, "legacy");
        OSSL_PROVIDER* standard = OSSL_PROVIDER_load(nullptr, "default");
        ~Loaded() {
            if (standard) OSSL_PROVIDER_unload(standard);
            if (legacy) OSSL_PROVIDER_unload(legacy);
        }
    };
    // A function-local static is built once even when several threads arrive together. A provider
    // that fails to load is left null without an error here; it shows up later as a failing EVP
    // call.
    static Loaded loaded;
}

std::string RunCipher(const EVP_CIPHER* cipher, bool encrypt, bool pkcs7, std::string_view key,
                      std::string_view iv, std::string_view data) {
    CryptoProviders::Ensure();
    // The smart pointer frees the context on the throwing paths below as well.
    std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> ctx(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
    if (!ctx) throw CryptoError("Cipher context could not be created");
    const auto* k = reinterpret_cast<const unsigned char*>(key.data());
    const auto* v = reinterpret_cast<const unsigned char*>(iv.data());
    if (EVP_CipherInit_ex(ctx.get(), cipher, nullptr, k, v, encrypt ? 1 : 0) != 1)
        throw CryptoError("Cipher is not available");
    // OpenSSL pads by default, so zero-padding callers need it switched off. The data must then be
    // whole blocks, or the final step fails.
    EVP_CIPHER_CTX_set_padding(ctx.get(), pkcs7 ? 1 : 0);
    // PKCS#7 adds at most one block: 16 bytes under an 8-byte block cipher encrypt to 24, exactly
    // this buffer.
    std::string out(data.size() + static_cast<size_t>(EVP_CIPHER_CTX_block_size(ctx.get())), '\0');
    int n = 0, tail = 0;
    auto* o = reinterpret_cast<unsigned char*>(out.data());
    if (EVP_CipherUpdate(ctx.get(), o, &n, reinterpret_cast<const unsigned char*>(data.data()),
                         static_cast<int>(data.size())) != 1)
        throw CryptoError("Cipher failed");
    // Writes behind the n bytes already produced. When decrypting with PKCS#7 this step checks the
    // padding, so a wrong key usually surfaces here.
    if (EVP_CipherFinal_ex(ctx.get(), o + n, &tail) != 1)
        throw CryptoError(encrypt ? "Cipher failed" : "Cipher text could not be decrypted");
    out.resize(static_cast<size_t>(n + tail));
    return out;
}

}  // namespace ludo
