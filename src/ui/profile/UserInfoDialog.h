#pragma once
// A player's profile: icon, flag and statistics fetched from the game server, the edit button on
// the player's own profile (outside a game), and there also the "my dice" figures.
//
//   UserInfoDialog::Show(player);   // opens once "User.GetUserInfo" answered; nothing on failure
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "game/records/PlayerInfo.h"
#include "ui/stack/UIBehaviour.h"
#include "ui/stack/UIGroup.h"

namespace ludo {

class Button;
class Image;
class Node;
class PlayerIconItem;
class Props;
class Text;

class UserInfoDialog : public UIBehaviour, public UIShowArgs<UserInfoDialog, std::shared_ptr<FullPlayerInfo>> {
public:
    static inline const std::vector<std::string> UINames = {"UI/AlphaBGBlock", "UI/UserInfoDialog"};

    Button* btnEdit = nullptr;
    PlayerIconItem* iconItem = nullptr;
    Image* imgCountry = nullptr;
    std::shared_ptr<FullPlayerInfo> info;
    Text* txtEarn = nullptr;
    Text* txtWins = nullptr;
    Text* txt2Wins = nullptr;
    Text* txt4Wins = nullptr;
    Text* txtPawns = nullptr;
    // The dice figures: the button (own profile only), the panel it opens, its lines.
    Button* btnDice = nullptr;
    Node* goDice = nullptr;
    Text* txtDiceRolls = nullptr;
    std::vector<Text*> txtDiceFaces;
    Text* txtDiceVerdict = nullptr;

    static void Show(const PlayerInfo& info);

    void OnUIShowArgs(std::shared_ptr<FullPlayerInfo> record);
    void OnUIResume(bool fromCover) override;
    void Refresh();
    void OnEditClick();
    void OnDiceClick();

    void Configure(Props& props) override;

protected:
    void Awake() override;

private:
    bool IsMine() const;
};

}  // namespace ludo
