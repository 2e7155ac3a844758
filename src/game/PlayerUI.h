#pragma once
#include <cstddef>
#include <functional>
#include <memory>

#include "engine/Component.h"
#include "game/PanelHost.h"
#include "game/records/DeskInfo.h"

namespace ludo {

class Atlas;
class Image;
class Node;
class SpriteAnimation;
class Text;
class TweenAnimation;

// One player's panel: name, avatar, flag, die, turn marker, turn timer ring, robot mark and
// speech bubble. Panel i belongs to player i; only its place on the screen follows the seat.
class PlayerUI : public Behaviour {
public:
    float allTimer = 15;
    SpriteAnimation* animatorRoll = nullptr;
    Node* goDiceNormal = nullptr;
    Node* goDiceRoll = nullptr;
    Node* goDiceValue = nullptr;
    Node* goTip = nullptr;
    Node* goAD = nullptr;
    Node* goBot = nullptr;
    Node* goFastChatFrame = nullptr;
    Node* goContent = nullptr;
    Image* imgEmoji = nullptr;
    Image* imgValue = nullptr;
    Image* imgAvatar = nullptr;
    Image* imgCountry = nullptr;
    Image* imgTimer = nullptr;
    Image* imgBackColor = nullptr;
    bool isTimerOn = false;
    float nowTimeLeft = 0;
    DeskPlayerInfoPtr playerInfo;
    Text* txtName = nullptr;
    Text* txtWord = nullptr;
    bool isSetData = false;
    int panelIndex = 0;  // which player's panel this is

    // Seconds the speech bubble stays up.
    static constexpr double BubbleSeconds = 3.0;
    // Seconds the die rolls before it shows its value.
    static constexpr double DiceRollSeconds = 0.7;

    // Finds the parts by their names in the panel template; the die button rolls for `index`.
    void Bind(int index);
    // The game the panel belongs to (the controller binds itself when the screen is wired).
    void SetHost(PanelHost* host) { host_ = host; }
    PanelHost* Host() const { return host_; }

    std::shared_ptr<const Atlas> AtlasFlag();
    std::shared_ptr<const Atlas> AtlasMenu();
    bool IsTimerOn() const { return isTimerOn; }

    void SetLocalData(int index);
    void SetPlayerData(const DeskPlayerInfoPtr& info);
    void SetBackImage(int colorIndex);
    void ShowTip(bool isShow);
    void StartDice(int dice, std::function<void()> onDone);
    // The die of an online roll tumbles until the server names the face: SettleDice then shows it,
    // at once when the roll has lasted DiceRollSeconds, else when it has. StopTumble puts the die
    // back untouched (the roll was refused).
    void StartTumble();
    void SettleDice(int dice, std::function<void()> onDone);
    void StopTumble();
    bool IsTumbling() const { return tumbling_; }
    void StartTimer();
    void StopTimer();
    void AysncTimer(int stepUsed);
    void ShowFastChat(int type, int index);
    void Restart();
    void LocalRemove();
    void OnAvatarClick();
    // A tap on the panel's die.
    void OnDiceClick();

protected:
    void Update() override;

private:
    PanelHost* host_ = nullptr;
    std::shared_ptr<const Atlas> atlasFlag_, atlasMenu_, atlasDice_;
    TweenAnimation* tipBob_ = nullptr;  // the turn marker's bobbing
    bool tipHidden_ = false;            // hidden (and its bobbing paused) by ShowTip
    static constexpr size_t kNoState = static_cast<size_t>(-1);
    size_t diceRollState_ = kNoState;  // the die's roll state in animatorRoll, once looked up
    bool tumbling_ = false;
    bool tumbledLongEnough_ = false;
    int settleFace_ = 0;  // the face to settle on once the roll has lasted long enough
    std::function<void()> settleDone_;
    int tumbleSerial_ = 0;  // a roll's timer that outlives its roll does nothing
    void BeginRoll();
    void ShowFace(int dice);
    void FinishTumble();
};

}  // namespace ludo
