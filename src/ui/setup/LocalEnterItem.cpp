/*
 * Keeps one row's name in step with its input field and switches the row between editable and
 * grey.
 */
#include "ui/setup/LocalEnterItem.h"

#include "engine/Layout.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"

namespace ludo {

void LocalEnterItem::Configure(Props& props) {
    imgback = props.Get<Image>("imgback");
    inputName = props.Get<InputField>("inputName");
    if (!imgback || !inputName) props.Fail("LocalEnterItem needs imgback and inputName");
}

void LocalEnterItem::Awake() {
    inputName->OnEndEdit().Add([this](const std::string& text) { Name = text; });
}

void LocalEnterItem::SetName(const std::string& name) {
    Name = name;
    inputName->SetText(name);
}

void LocalEnterItem::SetGrayEnable(bool isGray) {
    imgback->grey = isGray;
    // A row being switched off gives up the focus, so typing can't go on in a row that no longer
    // takes part.
    if (isGray) inputName->Unfocus();
    inputName->interactable = !isGray;
}

// The image's grey flag is the only record of the state.
bool LocalEnterItem::IsGray() const { return imgback->grey; }

}  // namespace ludo
