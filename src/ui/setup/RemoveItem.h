#pragma once
#include "engine/Component.h"

namespace ludo {

class Props;
class Text;
class Toggle;

// One seat's row of the removal dialog; its switch selects the player for removal.
class RemoveItem : public Component {
public:
    int Index = 0;  // the row's player index
    Text* txtName = nullptr;
    Toggle* toggle = nullptr;

    // On adds the row's player to the dialog's selection (once), off takes it out.
    void OnToggle(bool isOn);

    void Configure(Props& props) override;

protected:
    void Awake() override;
};

}  // namespace ludo
