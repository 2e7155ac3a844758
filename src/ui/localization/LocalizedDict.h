#pragma once
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace ludo {

class LResources;

// All loaded language tables merged into one map from key to text. A table is a text resource of
// the language folder holding one JSON object of key -> text.
class LocalizedDict {
public:
    static LocalizedDict& Ins();

    // Adds every member of the table `dictionaryPath` ("ScriptText"). A key already present is
    // replaced (later tables win) with an error line. Missing or unreadable table: an error line,
    // false, and its keys stay unknown. A member whose value is not text is left out, with an
    // error line naming it, so one bad entry does not cost the rest of the table.
    bool Load(LResources& resources, std::string_view dictionaryPath);
    // The same for a table's text already in hand (`source` names it in error lines).
    bool Merge(std::string_view json, std::string_view source);
    void UnLoad() { texts_.clear(); }

    // The raw text (no "$$$" replaced), or nothing.
    const std::string* Find(std::string_view key) const;
    size_t Count() const { return texts_.size(); }

private:
    std::map<std::string, std::string, std::less<>> texts_;
};

}  // namespace ludo
