#pragma once
#include <string>

#include "engine/Component.h"

namespace ludo {

// Plays `clip` on the effects player each time its object becomes active (layout: "clip").
class PlaySfxOnEnable : public Component {
public:
    std::string clip;

    void Configure(Props& props) override;

protected:
    void OnEnable() override;
};

}  // namespace ludo
