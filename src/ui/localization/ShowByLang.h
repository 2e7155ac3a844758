#pragma once
#include <vector>

#include "engine/Component.h"
#include "ui/localization/LanguageEnum.h"

namespace ludo {

class Node;

// Shows or hides objects by language (layout: "langs" names, "show", "Targets" node paths). With
// `show` the targets are visible exactly in the listed languages, without it exactly in the
// others. No targets: the component's own object.
class ShowByLang : public Component {
public:
    std::vector<LanguageEnum> langs;
    bool show = true;
    std::vector<Node*> Targets;

    void Configure(Props& props) override;

protected:
    void Awake() override;
};

}  // namespace ludo
