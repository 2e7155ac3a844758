// Base64, AES and DES on arbitrary input: decoding and decrypting may refuse with CryptoError and
// nothing else; encrypting then decrypting gives the data back (AES drops trailing NULs, by design),
// and Base64 encode then decode is exact.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "foundation/config/PackageAssets.h"
#include "foundation/crypto/AES.h"
#include "foundation/crypto/Crypto.h"
#include "foundation/crypto/DES.h"

using namespace ludo;

namespace {

// Both sides are printed as Base64 because they may hold NULs or unprintable bytes. The abort is
// what makes the fuzzer stop and keep the input, and unlike an exception it cannot be swallowed by
// Refusable.
[[noreturn]] void Fail(const char* what, std::string_view a, std::string_view b) {
    std::fprintf(stderr, "%s\n--- want (%zu bytes)\n%s\n--- got (%zu bytes)\n%s\n", what, a.size(),
                 Base64::Encode(a).c_str(), b.size(), Base64::Encode(b).c_str());
    std::abort();
}

std::string WithoutTrailingNuls(std::string_view s) {
    while (!s.empty() && s.back() == '\0') s.remove_suffix(1);
    return std::string(s);
}

// Runs f and accepts a CryptoError as a proper answer. Any other exception passes through and
// counts as a crash.
template <typename F>
void Refusable(F&& f) {
    try {
        f();
    } catch (const CryptoError&) {
    }
}

// The fixed AES keys cover the three legal lengths of 16, 24 and 32 bytes; the vector has the 16
// bytes of an AES block, and the DES key and vector have 8 each.
struct Keys {
    std::string aes16 = "0123456789abcdef";
    std::string aes24 = "0123456789abcdefghijklmn";
    std::string aes32 = "0123456789abcdefghijklmnopqrstuv";
    std::string aesIv = "fedcba9876543210";
    std::string des = "8bytekey";
    std::string desIv = "vector!!";
    std::string packAesKey, packAesIv, packDesKey, packDesIv;
    bool packaged = false;
};

// The keys are read on the first call and kept for the life of the process, so later inputs pay
// nothing for them.
const Keys& K() {
    static const Keys keys = [] {
        Keys k;
        PackageAssets::SetRoot(LUDO_PACKAGE_DIR);
        try {
            k.packAesKey = AES::Key();
            k.packAesIv = AES::IV();
            k.packDesKey = DES::Key();
            k.packDesIv = DES::IV();
            // Set only after all four values were read; if one of them throws, the others stay
            // unused and the fixed keys serve instead.
            k.packaged = true;
        } catch (const CryptoError& e) {
            std::fprintf(stderr, "no packaged keys (%s); fixed keys only\n", e.what());
        }
        return k;
    }();
    return keys;
}

}  // namespace

// The first byte steers the round and the rest is data. Its low three bits pick the operation, the
// bits of 0x30 pick the key set, and 0x40 takes the keys from the data. So 0x15 runs the AES round
// trip with the 24-byte key.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const Keys& k = K();
    if (size == 0) return 0;
    const uint8_t mode = data[0];
    std::string_view in(reinterpret_cast<const char*>(data) + 1, size - 1);

    // The key and vector of this round: fixed, packaged, or taken from the input (any length).
    std::string aesKey = (mode & 0x30) == 0x00 ? k.aes16 : (mode & 0x30) == 0x10 ? k.aes24 : k.aes32;
    std::string aesIv = k.aesIv, desKey = k.des, desIv = k.desIv;
    // Without packaged keys, 0x30 simply keeps the 32-byte key chosen above, the same as 0x20.
    if ((mode & 0x30) == 0x30 && k.packaged) {
        aesKey = k.packAesKey;
        aesIv = k.packAesIv;
        desKey = k.packDesKey;
        desIv = k.packDesIv;
    }
    if (mode & 0x40) {
        // Key material of fuzzed lengths: wrong lengths must be refused, not read past.
        size_t n = in.empty() ? 0 : static_cast<uint8_t>(in[0]) % 40;
        // A first byte of 20 asks for a 20-byte AES key, which is no legal length, and a DES key
        // of 20 % 12 = 8 bytes, which is. Short input shortens them further, since substr clips.
        // The keys, the vectors and the data overlap, as nothing is cut from the input itself.
        std::string_view rest = in.substr(in.empty() ? 0 : 1);
        aesKey = std::string(rest.substr(0, n));
        desKey = std::string(rest.substr(0, n % 12));
        aesIv = std::string(rest.substr(0, 16));
        desIv = std::string(rest.substr(0, 8));
    }

    switch (mode & 0x07) {
        case 0: Refusable([&] { (void)Base64::Decode(in); }); break;
        case 1: Refusable([&] { (void)AES::Decrypt(in, aesKey, aesIv); }); break;
        case 2: Refusable([&] { (void)DES::Decrypt(in, desKey, desIv); }); break;
        case 3:
            // Wrapped one by one, so that a refusal by AES does not skip the DES call.
            Refusable([&] { (void)AES::DecryptBytes(in, aesKey, aesIv); });
            Refusable([&] { (void)DES::DecryptBytes(in, desKey, desIv); });
            break;
        case 4: {
            std::string enc = Base64::Encode(in);
            // Not wrapped in Refusable: text the encoder has just made must decode, so even a
            // CryptoError here is a failure.
            std::string dec = Base64::Decode(enc);
            if (dec != in) Fail("Base64 round trip", in, dec);
            // A text that decodes must encode back to itself once blanks are left out.
            Refusable([&] {
                // If the input is not valid Base64 this throws and the check below is skipped;
                // only accepted text has to be canonical.
                std::string bytes = Base64::Decode(in);
                std::string clean;
                for (char c : in)
                    if (c != ' ' && c != '\t' && c != '\r' && c != '\n') clean += c;
                if (Base64::Encode(bytes) != clean) Fail("Base64 text not canonical", clean, Base64::Encode(bytes));
            });
            break;
        }
        case 5:
            Refusable([&] {
                std::string out = AES::Decrypt(AES::Encrypt(in, aesKey, aesIv), aesKey, aesIv);
                // The expected value loses its trailing NULs as well: "ab" followed by two NULs
                // must come back as "ab".
                if (out != WithoutTrailingNuls(in)) Fail("AES round trip", WithoutTrailingNuls(in), out);
            });
            break;
        case 6:
            Refusable([&] {
                std::string out = DES::Decrypt(DES::Encrypt(in, desKey, desIv), desKey, desIv);
                if (out != in) Fail("DES round trip", in, out);
            });
            break;
        case 7:
            Refusable([&] {
                std::string out = AES::DecryptBytes(AES::EncryptBytes(in, aesKey, aesIv), aesKey, aesIv);
                if (out != WithoutTrailingNuls(in)) Fail("AES bytes round trip", WithoutTrailingNuls(in), out);
                out = DES::DecryptBytes(DES::EncryptBytes(in, desKey, desIv), desKey, desIv);
                if (out != in) Fail("DES bytes round trip", in, out);
            });
            break;
    }
    return 0;
}
