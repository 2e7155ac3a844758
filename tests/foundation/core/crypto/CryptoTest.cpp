/*
 * Checks the encodings, digests and ciphers against published vectors, round trips and damaged
 * input. The hex helpers here turn the vectors into raw bytes and results back into text,
 * independently of the Hex class under test. Both ciphers have a raw form, EncryptBytes and
 * DecryptBytes, and a text form, Encrypt and Decrypt, whose cipher text is Base64. They differ in
 * padding: AES fills up with zeros only where a block is incomplete, while DES adds padding even
 * to whole blocks.
 */
#include "foundation/crypto/AES.h"
#include "foundation/crypto/Crypto.h"
#include "foundation/crypto/DES.h"

#include <gtest/gtest.h>

namespace ludo {
namespace {

// Takes two digits at a time, so an odd last digit is dropped; std::stoi throws if a pair doesn't
// start with a hex digit.
std::string FromHex(std::string_view hex) {
    std::string out;
    for (size_t i = 0; i + 1 < hex.size(); i += 2) out += static_cast<char>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16));
    return out;
}

std::string ToHex(std::string_view bytes) {
    static constexpr char d[] = "0123456789abcdef";
    std::string out;
    // The bytes are read as unsigned char because a negative char, such as 0xff where char is
    // signed, would index before the start of d.
    for (unsigned char b : bytes) {
        out += d[b >> 4];
        out += d[b & 15];
    }
    return out;
}

TEST(Base64, RoundTripsTheStandardVectors) {
    struct Case { const char* plain; const char* encoded; };
    for (const Case& c : {Case{"", ""}, Case{"f", "Zg=="}, Case{"fo", "Zm8="}, Case{"foo", "Zm9v"},
                          Case{"foob", "Zm9vYg=="}, Case{"foobar", "Zm9vYmFy"}}) {
        EXPECT_EQ(Base64::Encode(c.plain), c.encoded);
        EXPECT_EQ(Base64::Decode(c.encoded), c.plain);
    }
    // The explicit length keeps the zero bytes, at which a plain C string would end.
    std::string binary("\x00\xff\x10\x00", 4);
    EXPECT_EQ(Base64::Decode(Base64::Encode(binary)), binary);
}

TEST(Base64, ToleratesLineBreaksAndRejectsAnythingElse) {
    EXPECT_EQ(Base64::Decode("Zm9v\nYmFy\r\n"), "foobar");
    // These cover a length that isn't a multiple of four, padding at the front, data after
    // padding, a lone digit that carries only 6 bits, and '-' from the URL-safe alphabet.
    for (const char* bad : {"Zm9", "Zm9v!", "=Zm9", "Zg=a", "Z===", "Zm9v-A=="})
        EXPECT_THROW(Base64::Decode(bad), CryptoError) << bad;
}

TEST(Base64, RejectsStrayBitsAfterTheLastByte) {
    // "Zg==" and "Zm8=" are "f" and "fo"; these differ only in the bits the padding leaves over.
    EXPECT_EQ(Base64::Decode("Zg=="), "f");
    EXPECT_EQ(Base64::Decode("Zm8="), "fo");
    // In "Zg==" two digits carry 12 bits for one byte, leaving 4 over: 'g' is 100000 and 'h' is
    // 100001, so "Zh==" has a stray bit set. Three digits leave 2 bits over, where '8' is 111100
    // and '9' is 111101.
    for (const char* bad : {"Zh==", "Zv==", "Zm9=", "Zm/="})
        EXPECT_THROW(Base64::Decode(bad), CryptoError) << bad;
}

TEST(MD5, GivesLowercaseHex) {
    EXPECT_EQ(MD5::Hex(""), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(MD5::Hex("abc"), "900150983cd24fb0d6963f7d28e17f72");
    EXPECT_NE(MD5::Hex("UDID"), MD5::Hex("udid"));
}

TEST(Hex, DecodesOnlyTheLowercaseSpellingItWrites) {
    EXPECT_EQ(Hex::Encode(std::string("\x00\x7f\xff", 3)), "007fff");
    EXPECT_EQ(Hex::Decode("007fff"), std::string("\x00\x7f\xff", 3));
    EXPECT_EQ(Hex::Decode(""), std::string());
    // Bad hex is reported through a false result, unlike Base64::Decode, which throws.
    for (std::string_view bad : {"007FFF", "0", "0g", "00 1", "-1"}) EXPECT_FALSE(Hex::Decode(bad)) << bad;
}

TEST(HmacSha256, MatchesTheReferenceVector) {
    // The key is the first argument; swapping the two would give another digest.
    EXPECT_EQ(ToHex(HmacSha256::Digest("Jefe", "what do ya want for nothing?")),
              "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843");
}

TEST(SameBytes, NeedsEveryByteAndTheLength) {
    EXPECT_TRUE(SameBytes("", ""));
    EXPECT_TRUE(SameBytes(std::string("a\0b", 3), std::string("a\0b", 3)));
    EXPECT_FALSE(SameBytes("abc", "abd"));
    EXPECT_FALSE(SameBytes("abc", "ab"));
}

TEST(AES, MatchesTheCbcReferenceVectorWithoutAnExtraBlock) {
    // A whole block gets no padding block, so the result is exactly the reference cipher text.
    std::string key = FromHex("2b7e151628aed2a6abf7158809cf4f3c");
    std::string iv = FromHex("000102030405060708090a0b0c0d0e0f");
    std::string plain = FromHex("6bc1bee22e409f96e93d7e117393172a");
    EXPECT_EQ(ToHex(AES::EncryptBytes(plain, key, iv)), "7649abac8119b246cee98e9b12e9197d");
}

TEST(AES, ZeroPadsAndDropsTrailingZerosOnDecrypt) {
    const std::string key = "0123456789abcdef0123456789abcdef";  // 32 bytes
    const std::string iv = "fedcba9876543210";
    // Three bytes are filled up with 13 zeros to reach one 16-byte block.
    std::string cipher = AES::EncryptBytes("abc", key, iv);
    EXPECT_EQ(cipher.size(), 16u);
    EXPECT_EQ(AES::DecryptBytes(cipher, key, iv), "abc");
    // The padding is indistinguishable from the value's own trailing zeros.
    EXPECT_EQ(AES::Decrypt(AES::Encrypt(std::string("ab\0\0", 4), key, iv), key, iv), "ab");
    EXPECT_EQ(AES::Encrypt("", key, iv), "");
    EXPECT_EQ(AES::Decrypt(AES::Encrypt("中文 text", key, iv), key, iv), "中文 text");
}

TEST(AES, RejectsBadKeysAndCipherText) {
    const std::string iv = "fedcba9876543210";
    EXPECT_THROW(AES::Encrypt("x", "short", iv), CryptoError);
    EXPECT_THROW(AES::Encrypt("x", "0123456789abcdef", "short"), CryptoError);
    // "not16" is valid Base64 for 5 bytes, so it is the block length that fails here, while "***"
    // below already fails as Base64.
    EXPECT_THROW(AES::Decrypt(Base64::Encode("not16"), "0123456789abcdef", iv), CryptoError);
    EXPECT_THROW(AES::Decrypt("***", "0123456789abcdef", iv), CryptoError);
    for (size_t n : {16u, 24u, 32u}) {
        std::string key(n, 'k');
        EXPECT_EQ(AES::Decrypt(AES::Encrypt("value", key, iv), key, iv), "value") << n;
    }
}

TEST(DES, MatchesTheReferenceBlockAndAddsPkcs7Padding) {
    // The first CBC block with a zero vector is the classic single-block DES example.
    std::string key = FromHex("133457799bbcdff1");
    std::string iv(8, '\0');
    std::string cipher = DES::EncryptBytes(FromHex("0123456789abcdef"), key, iv);
    ASSERT_EQ(cipher.size(), 16u);  // a whole block gets a full padding block
    EXPECT_EQ(ToHex(cipher.substr(0, 8)), "85e813540f0ab405");
    // Decrypting takes the whole padding block off again, leaving the original 8 bytes.
    EXPECT_EQ(ToHex(DES::DecryptBytes(cipher, key, iv)), "0123456789abcdef");
}

TEST(DES, RoundTripsTextAndRejectsDamage) {
    const std::string key = "k3y!8byt", iv = "iv-8byte";
    std::string text = R"({"Version":"1.0","VersionCode":3})";
    std::string enc = DES::Encrypt(text, key, iv);
    EXPECT_EQ(DES::Decrypt(enc, key, iv), text);
    // This key has the right length, so the error can only come from the decrypted padding. A
    // wrong key can by chance yield valid padding, so another key or text here may need a new
    // choice.
    EXPECT_THROW(DES::Decrypt(enc, "otherkey", iv), CryptoError);
    EXPECT_THROW(DES::Decrypt(Base64::Encode("1234567"), key, iv), CryptoError);
    EXPECT_THROW(DES::Decrypt("", key, iv), CryptoError);
    EXPECT_THROW(DES::Encrypt(text, "short", iv), CryptoError);
}

}  // namespace
}  // namespace ludo
