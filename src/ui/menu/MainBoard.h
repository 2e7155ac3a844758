#pragma once
// The main menu: the bottom group of the main stack, opened once at start-up; every other screen
// comes back to it with ReturnToMenu() (BackTo(MainBoard::Group, true)). The four game modes, the
// player's icon and balances, the free-diamond video with its two-minute countdown, and the entries
// to the rewards, the store review, the remove-ads purchase and the settings. On a first start
// (tutorial unfinished) it opens the tutorial game at once.
#include <string>
#include <vector>

#include "engine/Tasks.h"
#include "foundation/host/ClientEvent.h"
#include "ui/stack/SingleUiBehaviour.h"
#include "ui/stack/UIGroup.h"

namespace ludo {

class Button;
class Image;
class Node;
class Props;
class Text;
class TweenAnimation;
class MainBGManager;
class PlayerIconItem;

class MainBoard : public SingleUiBehaviour<MainBoard> {
public:
    static constexpr const char* UIName = "UI/MainBoard";
    static inline UIGroupPtr Group;

    Button* btnAD = nullptr;
    Text* txtADTime = nullptr;  // its parent is the countdown badge
    Node* goRedPoint = nullptr;
    TweenAnimation* tweenRotation = nullptr;
    Button* btnRemoveAD = nullptr;
    Node* goLike = nullptr;
    PlayerIconItem* iconItem = nullptr;  // the local player's icon: avatar, name, level and experience

    // Covers the main stack with the menu and keeps its group.
    static UIGroupPtr Show();

    void Refresh();
    void ShowADTime();
    void CheckDailyReward();

    void OnAIClick();
    void OnLocalClick();
    void OnOnlineClick();
    void OnFrinedClick();
    void OnSettingClick();
    void OnADClick();
    void OnSignClick();
    void OnLuckyTurnClick();
    void OnLikeClick();
    void OnRemoveADClick();

    void OnUIShow(const UIArgs& args) override;
    void OnUIResume(bool fromCover) override;
    void OnUIPause(bool cover) override;
    void OnUIClose() override;
    void OnUIDespawn() override;
    void Configure(Props& props) override;

    MainBoard() { WantUpdate(); }

protected:
    void Update() override;
    void Awake() override;
    void OnEnable() override;
    void OnDestroy() override;

private:
    void FillIcon();
    void Unsubscribe();
    // Hides the remove-ads button when payments are off or the player is VIP; asks for the banner
    // for a player who is not VIP.
    void CheckAds();
    Button* Bind(Props& props, const char* key, void (MainBoard::*handler)());
    std::vector<std::pair<Button*, void (MainBoard::*)()>> buttons_;
    MainBGManager* background_ = nullptr;
    TaskHandle countdown_;
    int configListener_ = 0;
    bool subscribed_ = false;
    int idleFrames_ = 0;
    size_t warmed_ = 0;  // screens of kWarmScreens built ahead
    std::vector<std::string> warmPictures_;  // their picture files still to load
};

}  // namespace ludo
