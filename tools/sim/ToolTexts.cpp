/*
 * Loads the shared English tables and lends the engine a lookup into them until destruction.
 */
#include "tools/sim/ToolTexts.h"

#include "engine/Engine.h"
#include "ui/localization/LString.h"
#include "ui/localization/Localization.h"
#include "ui/localization/LocalizedDict.h"
#include "ui/localization/LocalizedUtil.h"

namespace ludo {

ToolTexts::ToolTexts(Engine& engine) : engine_(engine), resources_(engine.GetResources()) {
    Localization::Init(LanguageEnum::en);
    LString::LoadAll(resources_);
    engine_.SetTextLookup(&lookup_);
}

ToolTexts::~ToolTexts() {
    // Detached first, because lookup_ is a member and the engine would be left pointing at a
    // destroyed object.
    engine_.SetTextLookup(nullptr);
    LocalizedDict::Ins().UnLoad();
}

std::string ToolTexts::Localize(std::string_view key, std::string_view arg0) {
    return arg0.empty() ? LocalizedUtil::T(key) : LocalizedUtil::T(key, arg0);
}

}  // namespace ludo
