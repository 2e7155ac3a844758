#pragma once
// The message box with up to two buttons, over a translucent backdrop that blocks the screen below:
//
//   CommonDialog::Alert(T("NET_DISABLE"));
//   CommonDialog::Confirm(T("UI_GAMEBOARD_1"), T("UI_GAMEBOARD_2"), [] { LeaveTable(); }, nullptr);
//
// Texts come already localised. A button whose caption is empty is hidden; a click closes the box
// (the top of the main stack) first and then runs that button's action, if any.
#include <string>
#include <vector>

#include "ui/stack/UIBehaviour.h"
#include "ui/stack/UIGroup.h"

namespace ludo {

class Button;
class Props;
class Text;

class CommonDialog : public UIBehaviour,
                     public UIShowArgs<CommonDialog, std::string, std::string, std::string, std::string, UIAction, UIAction> {
public:
    static inline const std::vector<std::string> UINames = {"UI/AlphaBGBlock", "UI/CommonDialog"};

    Text* TitleText = nullptr;
    Text* ContentText = nullptr;
    Text* ConfirmText = nullptr;
    Text* CancelText = nullptr;
    Button* BtnConfirm = nullptr;
    Button* BtnCancel = nullptr;

    // Null when the main stack is missing or the templates cannot be built (logged).
    static UIGroupPtr Show(const std::string& title, const std::string& content, const std::string& confirmText,
                           const std::string& cancelText, UIAction confirmAction, UIAction cancelAction);
    // Titled "UI_COMMONDIALOG_1", captioned "UI_BETCOINDIALOG_3".
    static UIGroupPtr Alert(const std::string& content, UIAction confirmAction = nullptr);
    static UIGroupPtr Alert(const std::string& content, const std::string& confirmText, UIAction confirmAction);
    static UIGroupPtr Alert(const std::string& title, const std::string& content, const std::string& confirmText);
    // Captioned "UI_BETCOINDIALOG_3" and "UI_COMMONDIALOG_0".
    static UIGroupPtr Confirm(const std::string& title, const std::string& content, UIAction confirmAction,
                              UIAction cancelAction);
    static UIGroupPtr Confirm(const std::string& title, const std::string& content, const std::string& confirmText,
                              const std::string& cancelText, UIAction confirmAction, UIAction cancelAction);

    void OnUIShowArgs(std::string title, std::string content, std::string confirmText, std::string cancelText,
                      UIAction confirmAction, UIAction cancelAction);
    void Configure(Props& props) override;

private:
    int confirmListener_ = 0, cancelListener_ = 0;
};

}  // namespace ludo
