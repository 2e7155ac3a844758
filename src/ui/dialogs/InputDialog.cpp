/*
 * Runs one dialog in two modes: a read-only field with a plain action, or an editable field whose
 * text goes to an input action. Both Show forms pass the same eight arguments and leave the other
 * mode's action empty. OnUIShowArgs stores the actions and derives the field's mode from whether
 * there is an input action. The close button later reads that mode back to choose between closing
 * the dialog and leaving the room.
 */
#include "ui/dialogs/InputDialog.h"

#include "engine/Layout.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Text.h"
#include "foundation/json/JToken.h"
#include "foundation/log/Log.h"
#include "game/GameServices.h"
#include "ui/start/ModMenu.h"
#include "ui/menu/MenuReturn.h"

namespace ludo {
namespace {

// Unlike the title and button caption, these lines are optional: a missing label is skipped and an
// empty text hides its node.
void ShowLine(Text* label, const std::string& text) {
    if (!label) return;
    label->GetNode()->SetActive(!text.empty());
    label->SetText(text);
}

UIGroupPtr Open(const UIArgs& args) {
    if (!ModMenu::Ins) {
        Log::Error("InputDialog: no screen stack to open on");
        return nullptr;
    }
    return ModMenu::Ins->Overlay(InputDialog::UINames, args);
}

}  // namespace

UIGroupPtr InputDialog::Show(const std::string& title, const std::string& content, const std::string& top,
                             const std::string& bottom, const std::string& btn, UIAction onClick) {
    // The empty input action makes the field read-only; the empty tip keeps the template's
    // placeholder.
    return Open({title, content, std::string(), top, bottom, btn, std::move(onClick), UIInputAction()});
}

UIGroupPtr InputDialog::ShowInput(const std::string& title, const std::string& content, const std::string& tipStr,
                                  const std::string& top, const std::string& bottom, const std::string& btn,
                                  UIInputAction onInput) {
    return Open({title, content, tipStr, top, bottom, btn, UIAction(), std::move(onInput)});
}

void InputDialog::Configure(Props& props) {
    txtTitle = props.Get<Text>("txtTitle");
    txtTop = props.Get<Text>("txtTop");
    txtPlaceholder = props.Get<Text>("txtPlaceholder");
    inputField = props.Get<InputField>("inputField");
    txtBottom = props.Get<Text>("txtBottom");
    txtButton = props.Get<Text>("txtButton");
    imgBtn = props.Get<Image>("imgBtn");
    btnShare = props.Get<Button>("btnShare");
    btnOk = props.Get<Button>("btnOk");
    btnClose = props.Get<Button>("btnClose");
    // The labels, image and share button left out here may be missing from a template, and each
    // use of them checks for null.
    if (!txtTitle || !inputField || !txtButton || !btnOk || !btnClose)
        props.Fail("InputDialog needs txtTitle, inputField, txtButton, btnOk and btnClose");
}

void InputDialog::Awake() {
    btnOk->AddListener([this] { OnButtonClick(); });
    btnClose->AddListener([this] { OnCloseClick(); });
    if (btnShare)
        btnShare->AddListener([this] {
            // Looked up at the click, so one listener added in Awake serves whatever AddShare set
            // last.
            if (share_) share_();
        });
}

void InputDialog::OnUIShowArgs(std::string title, std::string content, std::string tip, std::string top,
                               std::string bottom, std::string btn, UIAction onClick, UIInputAction onInput) {
    txtTitle->SetText(title);
    ShowLine(txtTop, top);
    if (txtPlaceholder) {
        // The template's own text (localised by now) comes back whenever no tip is given.
        if (!placeholderKept_) placeholderText_ = txtPlaceholder->GetText();
        // Kept once only: on a later showing the label may hold an earlier caller's tip, which
        // would then pass for the template's text.
        placeholderKept_ = true;
        txtPlaceholder->SetText(tip.empty() ? placeholderText_ : tip);
    }
    inputField->SetText(content);
    ShowLine(txtBottom, bottom);
    txtButton->SetText(btn);
    action = std::move(onClick);
    inputAction = std::move(onInput);
    // An input action makes the field editable, and OnCloseClick relies on this flag.
    inputField->readOnly = !inputAction;
    // From here on, traces of an earlier showing are cleared: a greyed button, a share action and
    // its visible button. AddShare and SetButtonEnable(false) therefore take effect only when
    // called after this method has run.
    SetButtonEnable(true);
    share_ = nullptr;
    if (btnShare) btnShare->GetNode()->SetActive(false);
}

// Shows the line even for an empty text, where OnUIShowArgs would hide it.
void InputDialog::SetBottomContent(const std::string& content) {
    if (!txtBottom) return;
    txtBottom->GetNode()->SetActive(true);
    txtBottom->SetText(content);
}

// Changes only the grey look of the image and caption; the click listener stays attached.
void InputDialog::SetButtonEnable(bool isEnable) {
    if (imgBtn) imgBtn->grey = !isEnable;
    txtButton->grey = !isEnable;
}

void InputDialog::AddShare(UIAction onDone) {
    share_ = std::move(onDone);
    if (btnShare) btnShare->GetNode()->SetActive(true);
}

void InputDialog::OnButtonClick() {
    // Copies: an action may close the dialog and a reused instance take new ones.
    UIAction click = action;
    UIInputAction input = inputAction;
    // Read before any action runs, since an action may lead to the field being filled anew.
    std::string text = inputField->GetText();
    if (click) click();
    if (input) input(text);
}

void InputDialog::OnCloseClick() {
    if (!ModMenu::Ins) return;
    // An editable field means the input mode, where closing just goes back one step on the stack.
    if (!inputField->readOnly) {
        ModMenu::Ins->Back(true);
        return;
    }
    // The room's host gives up waiting: leave the room, whatever the answer.
    GameServices::Current().Req("Desk.Leave", JObject::New(), false, nullptr, false);
    ReturnToMenu();
}

}  // namespace ludo
