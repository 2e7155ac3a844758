#pragma once
#include "engine/Component.h"
#include "ui/stack/UICallbacks.h"

namespace ludo {

class Props;

// On a back button: a click, or the back key while the button's group is on top, closes the top of
// the main stack. Layout: {"type": "MenuBackBtn", "destroy": true}.
class MenuBackBtn : public Component, public IUIBackKey {
public:
    bool destroy = true;

    void Configure(Props& props) override;
    bool OnUIBackKey() override;

protected:
    void Awake() override;

private:
    void Press() const;
};

}  // namespace ludo
