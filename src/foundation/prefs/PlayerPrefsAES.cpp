/*
 * Stores values in PlayerPrefs under hashed keys and in encrypted form. Typed setters turn their
 * value into text and go through SetString; typed getters take the decrypted text from GetString
 * and parse it in GetParsed. Reads and writes both derive the key with StoredKey, so the two sides
 * always meet at the same entry.
 */
#include "foundation/prefs/PlayerPrefsAES.h"

#include "foundation/crypto/AES.h"
#include "foundation/crypto/Crypto.h"
#include "foundation/prefs/NumberText.h"
#include "foundation/prefs/PlayerPrefs.h"

namespace ludo {

// Changing this mapping would leave all values stored so far out of reach under their old keys.
std::string PlayerPrefsAES::StoredKey(std::string_view key) { return MD5::Hex(key); }

void PlayerPrefsAES::SetString(std::string_view key, std::string_view value) {
    PlayerPrefs::SetString(StoredKey(key), AES::DefaultEncrypt(value));
}

void PlayerPrefsAES::SetInt(std::string_view key, int32_t value) { SetString(key, NumberText::Format(value)); }
void PlayerPrefsAES::SetLong(std::string_view key, int64_t value) { SetString(key, NumberText::Format(value)); }
void PlayerPrefsAES::SetFloat(std::string_view key, float value) { SetString(key, NumberText::Format(value)); }
void PlayerPrefsAES::SetDouble(std::string_view key, double value) { SetString(key, NumberText::Format(value)); }
void PlayerPrefsAES::SetBool(std::string_view key, bool value) { SetString(key, NumberText::Format(value)); }

std::optional<std::string> PlayerPrefsAES::GetString(std::string_view key) {
    auto stored = PlayerPrefs::Get(StoredKey(key));
    // Checked before decrypting, so an empty entry counts as nothing stored and causes no error.
    if (!stored || stored->empty()) return std::nullopt;
    return AES::DefaultDecrypt(*stored);
}

std::string PlayerPrefsAES::GetString(std::string_view key, std::string_view opt) {
    auto v = GetString(key);
    return v ? std::move(*v) : std::string(opt);
}

namespace {
// The default covers a missing value and text that does not parse: GetInt with default 7 returns 7
// for a stored "abc". An exception from decryption passes through to the caller.
template <class T, class P>
T GetParsed(std::string_view key, T opt, P parse) {
    auto v = PlayerPrefsAES::GetString(key);
    if (!v) return opt;
    return parse(*v).value_or(opt);
}
}  // namespace

int32_t PlayerPrefsAES::GetInt(std::string_view key, int32_t opt) { return GetParsed(key, opt, NumberText::ParseInt); }
int64_t PlayerPrefsAES::GetLong(std::string_view key, int64_t opt) { return GetParsed(key, opt, NumberText::ParseLong); }
float PlayerPrefsAES::GetFloat(std::string_view key, float opt) { return GetParsed(key, opt, NumberText::ParseFloat); }
double PlayerPrefsAES::GetDouble(std::string_view key, double opt) {
    return GetParsed(key, opt, NumberText::ParseDouble);
}
bool PlayerPrefsAES::GetBool(std::string_view key, bool opt) { return GetParsed(key, opt, NumberText::ParseBool); }

}  // namespace ludo
