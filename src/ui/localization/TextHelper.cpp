/*
 * Configure keeps the key and the label's original text, then Awake writes the localized text over
 * it; an empty key leaves the label unchanged.
 */
#include "ui/localization/TextHelper.h"

#include "engine/Layout.h"
#include "engine/ui/Text.h"
#include "ui/localization/LocalizedUtil.h"

namespace ludo {

void TextHelper::Configure(Props& props) {
    Key = props.String("Key");
    if (Text* text = GetComponent<Text>()) OriginStringValue = text->GetText();
}

void TextHelper::Awake() {
    if (Key.empty()) return;
    if (Text* text = GetComponent<Text>()) text->SetText(LocalizedUtil::ToLocalized(Key));
}

}  // namespace ludo
