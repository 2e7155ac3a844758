/*
 * Turns a row's switch into an entry in the removeList of the dialog above it.
 */
#include "ui/setup/RemoveItem.h"

#include <algorithm>

#include "engine/Layout.h"
#include "engine/Node.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "ui/setup/RemoveLocalDialog.h"

namespace ludo {

void RemoveItem::Configure(Props& props) {
    txtName = props.Get<Text>("txtName");
    toggle = props.Get<Toggle>("toggle");
    if (!txtName || !toggle) props.Fail("RemoveItem needs txtName and toggle");
}

void RemoveItem::Awake() {
    toggle->OnValueChanged().Add([this](bool on) { OnToggle(on); });
}

void RemoveItem::OnToggle(bool isOn) {
    auto* dialog = GetNode()->GetComponentInParent<RemoveLocalDialog>();
    if (!dialog) return;
    auto& list = dialog->removeList;
    // The search keeps each index in the list at most once, so erasing one entry is enough and
    // repeated events change nothing. RemoveLocalDialog subtracts the list's size from the player
    // count, which a duplicate would distort.
    auto at = std::find(list.begin(), list.end(), Index);
    if (isOn && at == list.end()) list.push_back(Index);
    if (!isOn && at != list.end()) list.erase(at);
}

}  // namespace ludo
