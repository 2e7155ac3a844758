/*
 * Reads a language list from the layout, then sets the visibility of its targets once in Awake
 * from the current language, which therefore has to be set before.
 */
#include "ui/localization/ShowByLang.h"

#include <algorithm>

#include "engine/Layout.h"
#include "engine/Node.h"
#include "ui/localization/Localization.h"

namespace ludo {

void ShowByLang::Configure(Props& props) {
    langs.clear();
    for (const std::string& name : props.Strings("langs")) {
        std::optional<LanguageEnum> lang = ParseLanguage(name);
        if (!lang) return props.Fail("\"" + name + "\" is no language");
        langs.push_back(*lang);
    }
    show = props.Bool("show", true);
    Targets = props.Nodes("Targets");
}

void ShowByLang::Awake() {
    bool listed = std::find(langs.begin(), langs.end(), Localization::Language()) != langs.end();
    // An empty list with `show` on hides the targets; with `show` off it shows them.
    bool visible = show ? listed : !listed;
    if (Targets.empty()) {
        GetNode()->SetActive(visible);
        return;
    }
    for (Node* target : Targets)
        if (target) target->SetActive(visible);
}

}  // namespace ludo
