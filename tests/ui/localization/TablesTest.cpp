// The shipped language tables against the catalogue and against what code and layouts ask for.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>

#include "foundation/json/Json.h"
#include "ui/localization/LString.h"

namespace ludo {
namespace {

namespace fs = std::filesystem;
// The tests read the tables, sources and layouts straight from the source tree, whose path is
// compiled in.
const std::string kRoot = LUDO_SOURCE_DIR;
const char* const kLanguages[] = {"en", "zh", "zht"};
const char* const kTables[] = {"ZuvoText", "ScriptText", "UITemplateText"};

// Binary mode keeps the bytes and line ends as they are in the file. A file that cannot be opened
// gives an empty string and no error, so the caller has to notice.
std::string Read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The table name is kept next to the text so that the languages can be compared on where a key
// lives, not just on whether it exists.
struct Entry {
    std::string table, text;
};
// language -> key -> entry
std::map<std::string, std::map<std::string, Entry>> LoadTables() {
    std::map<std::string, std::map<std::string, Entry>> out;
    for (const char* lang : kLanguages)
        for (const char* table : kTables) {
            fs::path file = fs::path(kRoot) / "assets" / lang / (std::string(table) + ".json");
            std::string text = Read(file);
            JObjectPtr obj = JObject::Parse(text);
            EXPECT_TRUE(obj) << file;
            // One unreadable file is reported and skipped, and the remaining tables are still
            // checked.
            if (!obj) continue;
            // A key written twice in one file would silently keep one text: count them as written.
            static const std::regex member(R"((^|\n)\s*"[^"]+"\s*:)");
            // Only keys that begin a line are counted, so the tables have to keep one member per
            // line. If a key is written on two lines, written is 2 while the parsed object holds
            // 1, and the comparison below fails.
            auto written = std::distance(std::sregex_iterator(text.begin(), text.end(), member), std::sregex_iterator());
            EXPECT_EQ(written, obj->Count()) << file << " has a key twice";
            for (const auto& m : obj->Members()) {
                EXPECT_TRUE(m.value->IsString()) << file << ": " << m.key;
                // try_emplace keeps the first entry and returns false for a key that is already
                // there. As out[lang] collects all tables of one language, that means the key came
                // from an earlier table.
                bool added = out[lang].try_emplace(m.key, Entry{table, m.value->OptString("")}).second;
                EXPECT_TRUE(added) << lang << ": " << m.key << " is in two tables";
            }
        }
    return out;
}

// Collects the argument indexes of a text, ignoring any width or format: "{1} of {0:N0}, {1}"
// gives the set 0 and 1. Order and repetition are lost on purpose, since a translation may move or
// repeat an argument.
std::set<int> Placeholders(const std::string& text) {
    static const std::regex re(R"(\{(\d+)(?:[,:][^}]*)?\})");
    std::set<int> out;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), re); it != std::sregex_iterator(); ++it)
        out.insert(std::stoi((*it)[1]));
    return out;
}

// Keys the program asks for: literals given to the lookups, the key tables of the game rules, and
// the text keys of every screen template.
std::set<std::string> UsedKeys() {
    std::set<std::string> keys;
    // Finds a key only where it is written as a literal first argument; a key put together at run
    // time is not seen. The backslash before the last quote keeps the bracket and quote from
    // ending the raw string early.
    static const std::regex call(R"(\b(?:T|ToLocalized|Localize|Localized|SetKey)\(\s*"([^"]+)\")");
    // The name after LString:: can be taken as the key itself because each constant is expected to
    // hold its own name, as the last test in this file samples.
    static const std::regex lstring(R"(\bLString::([A-Za-z0-9_]+)\b)");
    // Takes everything up to the first closing brace as the list, so the entries of these arrays
    // must not contain braces themselves.
    static const std::regex keyArray(R"(\b(?:Modes|FastChatWords)\s*=\s*\{([^}]*)\})");
    static const std::regex literal(R"("([^"]+)\")");
    for (const auto& f : fs::recursive_directory_iterator(fs::path(kRoot) / "src")) {
        std::string ext = f.path().extension().string();
        if (ext != ".h" && ext != ".cpp") continue;
        // Macro bodies name parameters, not keys.
        static const std::regex define(R"(#define[^\n]*)");
        std::string code = std::regex_replace(Read(f.path()), define, "");
        for (auto it = std::sregex_iterator(code.begin(), code.end(), call); it != std::sregex_iterator(); ++it)
            keys.insert((*it)[1]);
        // All, Count and names starting with Load are also reached through LString:: but are not
        // counted as text keys.
        for (auto it = std::sregex_iterator(code.begin(), code.end(), lstring); it != std::sregex_iterator(); ++it)
            if ((*it)[1] != "All" && (*it)[1] != "Count" && !std::string((*it)[1]).starts_with("Load")) keys.insert((*it)[1]);
        for (auto it = std::sregex_iterator(code.begin(), code.end(), keyArray); it != std::sregex_iterator(); ++it) {
            // Regex iterators point into the string they search, so the match is copied into a
            // named variable that lives as long as the inner loop.
            std::string body = (*it)[1];
            for (auto l = std::sregex_iterator(body.begin(), body.end(), literal); l != std::sregex_iterator(); ++l)
                keys.insert((*l)[1]);
        }
    }
    // A std::function is used because the lambda calls itself by name. It visits every member of
    // every object and array, so a component is found however deeply it is nested.
    std::function<void(const JTokenPtr&)> walk = [&](const JTokenPtr& t) {
        if (!t) return;
        if (JObjectPtr o = t->GetObject()) {
            std::string type = (*o)["type"]->OptString("");
            // The spelling differs by component: Text keeps its key under "key", TextHelper under
            // "Key", and a Dropdown has one key per option.
            if (type == "Text" && o->ContainsKey("key")) keys.insert((*o)["key"]->OptString(""));
            if (type == "TextHelper" && o->ContainsKey("Key")) keys.insert((*o)["Key"]->OptString(""));
            if (type == "Dropdown")
                if (JArrayPtr a = (*o)["optionKeys"]->GetArray())
                    for (const JTokenPtr& k : *a) keys.insert(k->OptString(""));
            for (const auto& m : o->Members()) walk(m.value);
        } else if (JArrayPtr a = t->GetArray()) {
            for (const JTokenPtr& k : *a) walk(k);
        }
    };
    for (const auto& f : fs::recursive_directory_iterator(fs::path(kRoot) / "assets"))
        if (f.path().string().ends_with(".layout.json")) walk(JToken::Parse(Read(f.path())));
    // The empty string stands for a field with no key in it; left in the set, it would be demanded
    // from every language.
    keys.erase("");
    return keys;
}

TEST(Tables, EveryLanguageHoldsExactlyTheCatalogueInTheSameTables) {
    auto tables = LoadTables();
    const auto& en = tables["en"];
    for (const char* lang : kLanguages) {
        const auto& t = tables[lang];
        // Equal size together with the loop below, which finds each catalogue key, means that the
        // table has no extra keys either. This relies on the catalogue having no duplicates, which
        // the last test checks.
        EXPECT_EQ(t.size(), LString::All().size()) << lang;
        for (std::string_view key : LString::All()) {
            auto it = t.find(std::string(key));
            if (it == t.end()) {
                ADD_FAILURE() << lang << " lacks " << key;
                continue;
            }
            EXPECT_FALSE(it->second.text.empty()) << lang << ": " << key;
            // A key has to sit in the table of the same name in each language, with English as the
            // reference.
            EXPECT_EQ(it->second.table, en.at(std::string(key)).table) << lang << ": " << key;
        }
    }
}

TEST(Tables, PlaceholdersAgreeBetweenLanguages) {
    auto tables = LoadTables();
    for (const auto& [key, entry] : tables["en"]) {
        std::set<int> want = Placeholders(entry.text);
        // Placeholders run from {0} without gaps, so every argument given lands somewhere.
        int n = 0;
        // The set is walked in ascending order while n counts up from 0. A text with {0} and {2}
        // fails at the second step, where 2 meets 1.
        for (int i : want) EXPECT_EQ(i, n++) << "en: " << key;
        for (const char* lang : {"zh", "zht"}) {
            // A key that is absent here is already reported by the catalogue test. Asking count
            // first also keeps operator[] from adding an empty entry.
            if (tables[lang].count(key)) {
                EXPECT_EQ(Placeholders(tables[lang][key].text), want) << lang << ": " << key;
            }
        }
    }
}

TEST(Tables, EveryKeyUsedByCodeOrLayoutsExistsInAllLanguages) {
    std::set<std::string> used = UsedKeys();
    // The scan must see the keys the game already asks for, or it proves nothing.
    for (const char* known : {"PLAYER_LEAVE", "GAME_COMPUTER", "GameBoard_Game_Board_Chat_FastChat_FastWord_Word1_11_Text"})
        EXPECT_TRUE(used.count(known)) << known;
    auto tables = LoadTables();
    for (const std::string& key : used)
        for (const char* lang : kLanguages) {
            EXPECT_TRUE(tables[lang].count(key)) << lang << " lacks " << key << ", used by code or a layout";
        }
}

TEST(Tables, CatalogueConstantsAreTheirOwnNames) {
    // The documented 276 keys come first, in their order; the desktop program's own follow.
    ASSERT_GE(LString::All().size(), 276u);
    EXPECT_EQ(LString::All().front(), "ZuvoAdDialog_Content_BtnReward_Text");
    // Index 275 is the 276th key, so this pins the end of the documented block; the size check
    // above makes the access valid.
    EXPECT_EQ(LString::All()[275], "SignDialog_BtnSign1_Text");
    EXPECT_EQ(LString::request_timeout, "request_timeout");
    // The two iterators come from separate calls, so All() has to hand out the same container each
    // time. Repeated keys collapse in the set and make it smaller than the catalogue.
    std::set<std::string_view> unique(LString::All().begin(), LString::All().end());
    EXPECT_EQ(unique.size(), LString::All().size());
}

}  // namespace
}  // namespace ludo
