#pragma once
#include <string>

#include "engine/Component.h"

namespace ludo {


// On a text label: when created, the label shows the localised text of `Key` (layout: "Key").
// Labels are not translated again later; a language change restarts the client.
class TextHelper : public Component {
public:
    std::string Key;
    std::string OriginStringValue;  // the label's design-time text; not used by the running game

    void Configure(Props& props) override;

protected:
    void Awake() override;
};

}  // namespace ludo
