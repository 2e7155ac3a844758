/*
 * Lists the text keys and loads the three text tables into the shared LocalizedDict.
 */
#include "ui/localization/LString.h"

#include "ui/localization/LocalizedDict.h"

namespace ludo {

const std::array<std::string_view, LString::Count>& LString::All() {
#define LUDO_LSTRING_ENTRY(k) LString::k,
    // The key list macro expands to one array element per key, so keys and array come from the
    // same list; more keys than Count would not compile.
    static constexpr std::array<std::string_view, Count> keys = {LUDO_LSTRING_KEYS(LUDO_LSTRING_ENTRY)};
#undef LUDO_LSTRING_ENTRY
    return keys;
}

void LString::Load_ZuvoText(LResources& resources) { LocalizedDict::Ins().Load(resources, "ZuvoText"); }
void LString::Load_ScriptText(LResources& resources) { LocalizedDict::Ins().Load(resources, "ScriptText"); }
void LString::Load_UITemplateText(LResources& resources) { LocalizedDict::Ins().Load(resources, "UITemplateText"); }

void LString::LoadAll(LResources& resources) {
    Load_ZuvoText(resources);
    Load_ScriptText(resources);
    Load_UITemplateText(resources);
}

}  // namespace ludo
