#pragma once
// The one-line input dialog (room numbers), over a backdrop that blocks the screen below:
//
//   InputDialog::ShowInput(T("InputDialog_Backgound_Title_Text"), "", T(...), "", "", T("UI_BETCOINDIALOG_3"),
//                          [](const std::string& number) { Join(number); });   // editable
//   InputDialog::Show(title, roomNumber, top, bottom, caption, onStart);       // read-only display
//   InputDialog::Ins->SetBottomContent(...);                                    // while it is open
//
// The button runs the click action, then hands the field's text to the input action; the dialog stays
// open until its caller closes it. The close button closes an editable dialog; on the read-only one
// (the host of a private room waiting for players) it leaves the room and returns to the main menu.
#include <string>
#include <vector>

#include "ui/stack/SingleUiBehaviour.h"
#include "ui/stack/UIGroup.h"

namespace ludo {

class Button;
class Image;
class InputField;
class Props;
class Text;

class InputDialog : public SingleUiBehaviour<InputDialog>,
                    public UIShowArgs<InputDialog, std::string, std::string, std::string, std::string, std::string,
                                      std::string, UIAction, UIInputAction> {
public:
    static inline const std::vector<std::string> UINames = {"UI/AlphaBGBlock", "UI/InputDialog"};

    Text* txtTitle = nullptr;
    Text* txtTop = nullptr;
    Text* txtPlaceholder = nullptr;
    InputField* inputField = nullptr;
    Text* txtBottom = nullptr;
    Text* txtButton = nullptr;
    Image* imgBtn = nullptr;
    Button* btnShare = nullptr;
    Button* btnOk = nullptr;
    Button* btnClose = nullptr;
    UIAction action;
    UIInputAction inputAction;

    // Read-only: the field shows `content`.
    static UIGroupPtr Show(const std::string& title, const std::string& content, const std::string& top,
                           const std::string& bottom, const std::string& btn, UIAction onClick);
    // Editable: the button hands the text to onInput; `tipStr` is the field's placeholder.
    static UIGroupPtr ShowInput(const std::string& title, const std::string& content, const std::string& tipStr,
                                const std::string& top, const std::string& bottom, const std::string& btn,
                                UIInputAction onInput);

    void SetBottomContent(const std::string& content);
    // Grey when disabled; clicks still arrive.
    void SetButtonEnable(bool isEnable);
    void AddShare(UIAction onDone);

    // Slots: title, content, tip, top text, bottom text, button caption, click action, input action.
    void OnUIShowArgs(std::string title, std::string content, std::string tip, std::string top, std::string bottom,
                      std::string btn, UIAction onClick, UIInputAction onInput);
    void Configure(Props& props) override;

    // What the buttons do (also for tests).
    void OnButtonClick();
    void OnCloseClick();

protected:
    void Awake() override;

private:
    std::string placeholderText_;  // the template's own, shown when no tip is given
    bool placeholderKept_ = false;
    UIAction share_;
};

}  // namespace ludo
