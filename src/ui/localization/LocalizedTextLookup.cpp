/*
 * Joins the localization code to the engine: key lookups from layouts go to LocalizedUtil, and two
 * behaviours are registered by name.
 */
#include "ui/localization/LocalizedTextLookup.h"

#include "engine/Layout.h"
#include "ui/localization/LocalizedUtil.h"
#include "ui/localization/ShowByLang.h"
#include "ui/localization/TextHelper.h"

namespace ludo {

std::string LocalizedTextLookup::Localize(std::string_view key) { return LocalizedUtil::T(key); }

void RegisterLocalizationBehaviours() {
    // A name already registered is left alone, so calling this again adds nothing twice.
    if (!IsBehaviourRegistered("TextHelper"))
        RegisterBehaviour("TextHelper", [] { return std::make_unique<TextHelper>(); });
    if (!IsBehaviourRegistered("ShowByLang"))
        RegisterBehaviour("ShowByLang", [] { return std::make_unique<ShowByLang>(); });
}

}  // namespace ludo
