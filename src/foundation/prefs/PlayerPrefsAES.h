#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace ludo {

// The encrypted layer over PlayerPrefs that holds nearly every persisted value of the client. The stored
// key is the lowercase hex MD5 of the logical key; the stored value is Base64 of the AES-CBC (zero
// padded) cipher text of the value, with the packaged "AESKey" asset.
//
// Setters throw PrefsWriteError ("Could not store preference value") when the store refuses the value.
// Getters throw CryptoError when a stored value is not Base64 or does not decrypt; an empty stored value
// or nothing stored gives the caller's default, and so does a number or boolean that does not parse.
// Numbers are text in NumberText's locale-independent form ("." as decimal separator), booleans
// "True" / "False".
class PlayerPrefsAES {
public:
    static void SetString(std::string_view key, std::string_view value);
    static void SetInt(std::string_view key, int32_t value);
    static void SetLong(std::string_view key, int64_t value);
    static void SetFloat(std::string_view key, float value);
    static void SetDouble(std::string_view key, double value);
    static void SetBool(std::string_view key, bool value);

    // Nothing when no (or an empty) value is stored.
    static std::optional<std::string> GetString(std::string_view key);
    static std::string GetString(std::string_view key, std::string_view opt);
    static int32_t GetInt(std::string_view key, int32_t opt);
    static int64_t GetLong(std::string_view key, int64_t opt);
    static float GetFloat(std::string_view key, float opt);
    static double GetDouble(std::string_view key, double opt);
    static bool GetBool(std::string_view key, bool opt);

    // The key under which `key` is kept in the plain store.
    static std::string StoredKey(std::string_view key);
};

}  // namespace ludo
