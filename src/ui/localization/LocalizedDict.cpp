/*
 * Parses language tables and merges them into one shared map, which LocalizedUtil's lookup reads
 * through Find. Load fetches the text of a table and hands it to Merge, which can also be called
 * directly. Tables add up until UnLoad, so the order of loading decides which text wins for a
 * shared key.
 */
#include "ui/localization/LocalizedDict.h"

#include "foundation/json/Json.h"
#include "foundation/log/Log.h"
#include "ui/localization/LResources.h"
#include "ui/localization/LocalizedUtil.h"

namespace ludo {

LocalizedDict& LocalizedDict::Ins() {
    static LocalizedDict dict;
    return dict;
}

bool LocalizedDict::Load(LResources& resources, std::string_view dictionaryPath) {
    std::optional<std::string> text = resources.LoadText(dictionaryPath);
    if (!text) {
        Log::Error("没有找到当前语言对应的资源" + std::string(dictionaryPath));
        return false;
    }
    return Merge(*text, dictionaryPath);
}

bool LocalizedDict::Merge(std::string_view json, std::string_view source) {
    JObjectPtr table;
    try {
        table = JObject::Parse(json);
    } catch (const std::exception& e) {
        Log::Error("language table " + std::string(source) + " unreadable: " + e.what());
        return false;
    }
    if (!table) {
        Log::Error("language table " + std::string(source) + " is not a JSON object");
        return false;
    }
    // Parsing is finished before the map is touched, so an unreadable table leaves the earlier
    // texts as they were.
    for (const auto& [key, value] : table->Members()) {
        std::optional<std::string> text;
        if (value && value->IsString()) text = value->GetString();
        if (!text) {
            Log::Error("language table " + std::string(source) + ": the value of " + key + " is not text");
            continue;
        }
        // The text goes in as a copy, so it is still whole for the move below when the key already
        // exists.
        auto [it, added] = texts_.try_emplace(key, *text);
        if (!added) {
            Log::Error(LocalizedUtil::Format("发现重复的key{0},将替换该key对应的值", key));
            it->second = std::move(*text);
        }
    }
    return true;
}

// The pointer leads into the map itself: UnLoad ends its life, and a later table with the same key
// changes the text behind it.
const std::string* LocalizedDict::Find(std::string_view key) const {
    auto it = texts_.find(key);
    return it == texts_.end() ? nullptr : &it->second;
}

}  // namespace ludo
