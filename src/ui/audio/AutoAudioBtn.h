#pragma once
#include <string>

#include "engine/Component.h"

namespace ludo {

// On a button: each click plays `AudioClipPath` on the effects player (layout: "AudioClipPath").
class AutoAudioBtn : public Component {
public:
    std::string AudioClipPath = "Audio/click";

    void Configure(Props& props) override;

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    int listener_ = 0;
};

}  // namespace ludo
