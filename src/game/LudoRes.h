#pragma once
#include <array>
#include <vector>

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Tween.h"

namespace ludo {

class Button;
class GameInfo;
class Image;
class Node;
class PlayerUI;
class Text;
class TweenAnimation;

// The parts of the game screen the game code needs: panels, base containers, base spots, the home
// highlights and the counters. Also seats the players so that the local player is at seat 0.
class LudoRes : public Component {
public:
    Button* btnHandsOfGod = nullptr;
    std::vector<Node*> goCheats;
    Node* goHandsOfGodTip = nullptr;
    Node* goFastChat = nullptr;
    Node* goMatching = nullptr;
    Image* imgMode = nullptr;
    Text* txtMode = nullptr;  // the mode's name on its badge (the picture holds no text)
    std::vector<Node*> Pieces;  // not used
    std::array<std::vector<Node*>, 4> PiecesN;  // base spots of seat 0..3 (Pieces0..Pieces3)
    std::vector<Vector3> PlayerPos;
    std::vector<Vector3> PLayerLayoutPos;
    std::array<Node*, 4> Players{};  // base container of player 0..3
    std::array<PlayerUI*, 4> PlayerUIs{};
    std::vector<PlayerUI*> TempPlayeUis;  // not used
    std::array<Node*, 4> homeAreas{};    // the blinking highlight of each colour's home area
    std::array<TweenPtr, 4> tweenAlphas;
    TweenAnimation* tweenPosition = nullptr;  // the cheat panel
    Text* txtHandsOfGodTimes = nullptr;
    Text* txtMatch = nullptr;
    Text* txtJoinCounts = nullptr;
    Text* txtLeftCheat = nullptr;
    Text* txtCheatDiamond = nullptr;
    Text* txtWin = nullptr;
    Text* txtDiamond = nullptr;
    Button* btnChat = nullptr;
    Node* goChatRedPoint = nullptr;
    Node* goSkip = nullptr;

    // Finds the parts by their names in the board template; missing optional parts stay null.
    void Bind();
    // Remembers the panel positions and shows the mode of `game`; offline, seats its players at once.
    void OnCreated(GameInfo* game);

    // Seats `game`'s players so that its local player is at seat 0, and moves the panels with them.
    void AdaptMap(GameInfo& game);
    void SetHomeAlpha(int index, bool isEnable);
    const std::vector<Node*>& GetPieces(int index) const;
    void SetCheatShow(bool isShow);
    // Whether the cheat panel was last played open.
    bool IsCheatShown() const { return cheatShown_; }
    void SetChatEnable(bool isEnable);
    void ShowChatRedPoint(bool isShow);

private:
    std::array<Image*, 4> homeImages_{};
    bool cheatShown_ = false;
};

}  // namespace ludo
