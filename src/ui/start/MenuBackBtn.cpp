/*
 * Turns a click or the back key into closing the main stack's top group, both through Press.
 */
#include "ui/start/MenuBackBtn.h"

#include "engine/Layout.h"
#include "engine/ui/Button.h"
#include "ui/start/ModMenu.h"

namespace ludo {

void MenuBackBtn::Configure(Props& props) { destroy = props.Bool("destroy", destroy); }

void MenuBackBtn::Awake() {
    if (auto* button = GetComponent<Button>()) button->AddListener([this] { Press(); });
}

void MenuBackBtn::Press() const {
    if (ModMenu::Ins) ModMenu::Ins->Back(destroy);
}

bool MenuBackBtn::OnUIBackKey() {
    if (!IsActiveAndEnabled()) return false;
    // False passes the key on to the group's next receiver, so a disabled button does not swallow
    // it.
    if (auto* button = GetComponent<Button>(); button && !button->IsInteractable()) return false;
    Press();
    return true;
}

}  // namespace ludo
