#pragma once
#include <string>
#include <string_view>

#include "ui/localization/LResources.h"
#include "ui/localization/LocalizedTextLookup.h"

namespace ludo {

class Engine;

// The English language tables behind the keys the game screen shows, loaded as the program's
// start-up loads them, so a picture or a scene hash holds the texts players read rather than keys.
// Lives as long as the engine's scene; the tables are emptied again on destruction.
class ToolTexts {
public:
    explicit ToolTexts(Engine& engine);
    ~ToolTexts();
    ToolTexts(const ToolTexts&) = delete;
    ToolTexts& operator=(const ToolTexts&) = delete;

    // For the game's own notices (GameServices::Localize).
    static std::string Localize(std::string_view key, std::string_view arg0);

private:
    Engine& engine_;
    LResources resources_;
    LocalizedTextLookup lookup_;
};

}  // namespace ludo
