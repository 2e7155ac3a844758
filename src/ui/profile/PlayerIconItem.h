#pragma once
// The small picture of a player wherever one is shown: avatar, nickname, level and experience bar.
// A tap opens the player's profile. Layout ("type": "PlayerIconItem"):
//
//   "avatar": "Avatar", "nickname": "Name", "level": "Level", "exp": "Exp",   // exp: an Image with a fill
//   "canClick": true, "showMineInfo": false
//
// The node needs a Button for taps; every part but the avatar may be left out.
#include "engine/Component.h"
#include "game/records/PlayerInfo.h"

namespace ludo {

class Button;
class Image;
class Props;
class Text;

class PlayerIconItem : public Component {
public:
    static constexpr size_t NameChars = 16;  // longer names show their first 16 characters

    Image* avatar = nullptr;
    Text* nickname = nullptr;
    Text* level = nullptr;
    Image* exp = nullptr;
    bool canClick = true;
    bool showMineInfo = false;  // the local player: its downloaded avatar is kept for the run
    PlayerInfo playerInfo;

    void SetDataBasic(const PlayerInfo& player);
    void SetData(const PlayerInfo& player) { SetDataBasic(player); }
    // What a tap does.
    void OnClick();

    void Configure(Props& props) override;

protected:
    void Awake() override;
};

// The first `chars` code points of a UTF-8 text.
std::string CutToChars(const std::string& text, size_t chars);

}  // namespace ludo
