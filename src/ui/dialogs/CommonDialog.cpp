/*
 * Opens a message box on the main screen stack and wires its two buttons. The Alert and Confirm
 * forms fill in default captions and end in Show, which packs the six values in the order
 * OnUIShowArgs takes them. OnUIShowArgs then sets the labels, hides buttons without a caption and
 * binds the actions. A click goes back one step on the stack before it runs its action.
 */
#include "ui/dialogs/CommonDialog.h"

#include "engine/Layout.h"
#include "engine/UI.h"
#include "foundation/log/Log.h"
#include "ui/localization/LString.h"
#include "ui/localization/LocalizedUtil.h"
#include "ui/start/ModMenu.h"

namespace ludo {
namespace {

// An empty text hides the label's node and leaves the old text in it; a missing label is skipped.
void ShowLabel(Text* label, const std::string& text) {
    if (!label) return;
    label->GetNode()->SetActive(!text.empty());
    if (!text.empty()) label->SetText(text);
}

// Replaces only the dialog's own listener: others on the button (its click sound) stay.
void Bind(Button* button, int& listener, UIAction action) {
    if (!button) return;
    // Zero means nothing bound yet. Removing the previous listener keeps an earlier showing's
    // action from running along with the new one.
    if (listener) button->RemoveListener(listener);
    listener = button->AddListener([action = std::move(action)] {
        // Going back first matters when the action opens another dialog: in the other order that
        // new one would be on top and be closed instead. A null action leaves a button that only
        // closes.
        if (ModMenu::Ins) ModMenu::Ins->Back(true);
        if (action) action();
    });
}

}  // namespace

UIGroupPtr CommonDialog::Show(const std::string& title, const std::string& content, const std::string& confirmText,
                              const std::string& cancelText, UIAction confirmAction, UIAction cancelAction) {
    if (!ModMenu::Ins) {
        Log::Error("CommonDialog: no screen stack to open on");
        return nullptr;
    }
    return ModMenu::Ins->Overlay(UINames, {title, content, confirmText, cancelText, std::move(confirmAction),
                                           std::move(cancelAction)});
}

UIGroupPtr CommonDialog::Alert(const std::string& content, UIAction confirmAction) {
    return Alert(content, LocalizedUtil::T(LString::UI_BETCOINDIALOG_3), std::move(confirmAction));
}

UIGroupPtr CommonDialog::Alert(const std::string& content, const std::string& confirmText, UIAction confirmAction) {
    // The empty cancel caption is what makes this a one-button box.
    return Show(LocalizedUtil::T(LString::UI_COMMONDIALOG_1), content, confirmText, "", std::move(confirmAction), nullptr);
}

UIGroupPtr CommonDialog::Alert(const std::string& title, const std::string& content, const std::string& confirmText) {
    return Show(title, content, confirmText, "", nullptr, nullptr);
}

UIGroupPtr CommonDialog::Confirm(const std::string& title, const std::string& content, UIAction confirmAction,
                                 UIAction cancelAction) {
    return Confirm(title, content, LocalizedUtil::T(LString::UI_BETCOINDIALOG_3), LocalizedUtil::T(LString::UI_COMMONDIALOG_0),
                   std::move(confirmAction), std::move(cancelAction));
}

UIGroupPtr CommonDialog::Confirm(const std::string& title, const std::string& content, const std::string& confirmText,
                                 const std::string& cancelText, UIAction confirmAction, UIAction cancelAction) {
    return Show(title, content, confirmText, cancelText, std::move(confirmAction), std::move(cancelAction));
}

void CommonDialog::Configure(Props& props) {
    TitleText = props.Get<Text>("TitleText");
    ContentText = props.Get<Text>("ContentText");
    ConfirmText = props.Get<Text>("ConfirmText");
    CancelText = props.Get<Text>("CancelText");
    BtnConfirm = props.Get<Button>("BtnConfirm");
    BtnCancel = props.Get<Button>("BtnCancel");
    // The title and both caption labels are optional, and OnUIShowArgs guards them; these three it
    // uses unchecked.
    if (!ContentText || !BtnConfirm || !BtnCancel) props.Fail("CommonDialog needs ContentText, BtnConfirm and BtnCancel");
}

void CommonDialog::OnUIShowArgs(std::string title, std::string content, std::string confirmText, std::string cancelText,
                                UIAction confirmAction, UIAction cancelAction) {
    ShowLabel(TitleText, title);
    ShowLabel(ContentText, content);
    if (ConfirmText) ConfirmText->SetText(confirmText);
    if (CancelText) CancelText->SetText(cancelText);
    // The button follows the caption passed in, not its label, so it hides correctly even in a
    // template without caption labels.
    BtnConfirm->GetNode()->SetActive(!confirmText.empty());
    BtnCancel->GetNode()->SetActive(!cancelText.empty());
    // Both are rebound on every showing, hidden or not, so no action of an earlier showing stays
    // attached.
    Bind(BtnConfirm, confirmListener_, std::move(confirmAction));
    Bind(BtnCancel, cancelListener_, std::move(cancelAction));
}

}  // namespace ludo
