#pragma once
#include <string>

#include "engine/Component.h"

namespace ludo {

class Image;
class InputField;
class Props;

// One seat's row of the pass-and-play set-up: the player's name, kept when an edit ends.
class LocalEnterItem : public Component {
public:
    Image* imgback = nullptr;
    InputField* inputName = nullptr;
    std::string Name;

    // Shows `name` in the row and keeps it.
    void SetName(const std::string& name);
    // Grey row and input switched off exactly when isGray.
    void SetGrayEnable(bool isGray);
    bool IsGray() const;

    void Configure(Props& props) override;

protected:
    void Awake() override;
};

}  // namespace ludo
