/*
 * Loads a key and vector from a packaged JSON file and keeps them in a process-wide map. The map
 * is keyed by the resolved path, so a new asset root or a replacement at another path leads to a
 * fresh read. Failures throw before the insert, so the next call tries again.
 */
#include "foundation/config/PackageAssets.h"
#include "foundation/crypto/CipherCore.h"
#include "foundation/crypto/Crypto.h"
#include "foundation/json/Json.h"

#include <map>

namespace ludo {

KeyAsset KeyAsset::Load(std::string_view name) {
    std::string file = std::string(name) + ".json";
    std::string path = PackageAssets::Resolve(file);
    // Read once per file: the settings store deciphers with it on every access.
    static std::map<std::string, KeyAsset, std::less<>> cache;
    if (auto it = cache.find(path); it != cache.end()) return it->second;

    auto text = PackageAssets::ReadText(file);
    if (!text) throw CryptoError("Key asset " + path + " could not be read");
    JObjectPtr o = JObject::OptParse(*text, JObjectPtr());
    auto key = o ? o["key"]->GetString() : std::nullopt;
    auto iv = o ? o["iv"]->GetString() : std::nullopt;
    if (!key || !iv) throw CryptoError("Key asset " + path + " has no text fields key and iv");
    KeyAsset asset{std::move(*key), std::move(*iv)};
    cache.emplace(path, asset);
    return asset;
}

}  // namespace ludo
