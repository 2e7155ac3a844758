#pragma once
#include <string>
#include <string_view>

#include "engine/Resources.h"

namespace ludo {

// The engine's key lookup (Text "key", Dropdown "optionKeys") answered from the language tables.
class LocalizedTextLookup : public TextLookup {
public:
    std::string Localize(std::string_view key) override;
};

// Makes "TextHelper" and "ShowByLang" available to layout files.
void RegisterLocalizationBehaviours();

}  // namespace ludo
