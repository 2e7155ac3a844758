/*
 * Fills a player's icon and opens the profile on a tap. SetDataBasic() keeps a copy of the record,
 * draws the parts the layout has and leaves the avatar to AvatarManager; OnClick() later uses that
 * copy, or the current profile for the local player.
 */
#include "ui/profile/PlayerIconItem.h"

#include "economy/player/PlayerModule.h"
#include "engine/Layout.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "foundation/host/Client.h"
#include "ui/dialogs/ConnectDialog.h"
#include "ui/localization/LString.h"
#include "ui/localization/LocalizedUtil.h"
#include "ui/profile/AvatarManager.h"
#include "ui/profile/UserInfoDialog.h"

namespace ludo {

// The lead byte tells how many bytes a character takes, so the cut does not split one: "aéb" cut
// to 2 steps over 1 and 2 bytes and gives "aé". A stray byte counts as one character.
std::string CutToChars(const std::string& text, size_t chars) {
    size_t i = 0, count = 0;
    while (i < text.size() && count < chars) {
        auto c = static_cast<unsigned char>(text[i]);
        size_t len = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 1;
        i += len;
        ++count;
    }
    // A sequence broken off at the end of the text can push i past the size.
    return text.substr(0, std::min(i, text.size()));
}

void PlayerIconItem::Configure(Props& props) {
    avatar = props.Get<Image>("avatar");
    nickname = props.Get<Text>("nickname");
    level = props.Get<Text>("level");
    exp = props.Get<Image>("exp");
    canClick = props.Bool("canClick", true);
    showMineInfo = props.Bool("showMineInfo", false);
    if (!avatar) props.Fail("PlayerIconItem needs avatar");
}

void PlayerIconItem::Awake() {
    if (auto* b = GetNode()->GetComponent<Button>()) b->AddListener([this] { OnClick(); });
}

void PlayerIconItem::SetDataBasic(const PlayerInfo& player) {
    playerInfo = player;
    if (nickname) nickname->SetText(CutToChars(player.Name, NameChars));
    float bar = playerInfo.ExpValue();  // also brings Level up to date with Exp
    if (level) level->SetText(LocalizedUtil::T(LString::PROFILE_LEVEL, playerInfo.Level));
    if (exp) exp->SetFillAmount(bar);
    AvatarManager::Ins().SetAvatarForImage(avatar, player.Avatar, showMineInfo);
}

void PlayerIconItem::OnClick() {
    if (!canClick) return;
    if (showMineInfo) {
        ConnectDialog::Show([] {
            // Read when the dialog lets the action run, so the profile shows the current record
            // and not the icon's copy.
            PlayerModule* p = Client::Ins ? Client::Ins->Get<PlayerModule>(ModuleSlot::Player) : nullptr;
            if (p) UserInfoDialog::Show(p->Me());
        }, false);
        return;
    }
    // A seat without a server account (a local or computer player) has no profile.
    if (playerInfo.ID >= 0) UserInfoDialog::Show(playerInfo);
}

}  // namespace ludo
