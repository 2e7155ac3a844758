#pragma once
// The editor of the local player's profile: nickname, one of the built-in avatars and the flag.
// Nothing changes locally until the server accepted "User.EditInfo"; on a refusal the editor stays
// open with the player's choices.
#include <memory>
#include <string>
#include <vector>

#include "game/records/PlayerInfo.h"
#include "ui/stack/SingleUiBehaviour.h"
#include "ui/stack/UIGroup.h"

namespace ludo {

class Button;
class Image;
class InputField;
class Node;
class Props;

// One avatar cell of the editor.
class AvatarItem : public Component {
public:
    Node* goSeleceted = nullptr;
    Image* imgAvatar = nullptr;
    int Index = 0;
    bool isSelected = false;
    std::function<void(int)> onSelected;

    void SetData(int avatar, bool isMine);
    void UnSelected();
    void OnClick();
    void Configure(Props& props) override;

protected:
    void Awake() override;
};

class UserEditDialog : public SingleUiBehaviour<UserEditDialog>,
                       public UIShowArgs<UserEditDialog, std::shared_ptr<FullPlayerInfo>> {
public:
    static inline const std::vector<std::string> UINames = {"UI/AlphaBGBlock", "UI/UserEditDialog"};

    AvatarItem* avatarItem = nullptr;  // the template cell, hidden
    std::vector<AvatarItem*> avatarItems;
    Node* avatarParent = nullptr;
    Image* imgCountry = nullptr;
    std::shared_ptr<FullPlayerInfo> info;
    InputField* inputField = nullptr;
    int nowAvatar = 0;
    int nowCountry = 0;

    static void Show(const FullPlayerInfo& info);

    void OnUIShowArgs(std::shared_ptr<FullPlayerInfo> record);
    void OnAvatarSelected(int index);
    void OnCountryClick();
    void OnSaveClick();
    void OnNameEndEdit(const std::string& text);

    void Configure(Props& props) override;

protected:
    void Awake() override;

private:
    void ShowFlag();
    int RecordAvatar() const;
    Button* btnCountry_ = nullptr;
    Button* btnSave_ = nullptr;
};

}  // namespace ludo
