/*
 * Shows one player's panel by switching its nodes on and off and by waiting on engine tasks. Bind
 * has to run first, since it fills the part pointers; a part it does not find is null and is
 * skipped. The die has two paths: StartDice knows its value from the start, while StartTumble and
 * SettleDice meet in FinishTumble once both the face and the minimum time are there. The die's
 * timers belong to the panel's node and the bubble's timer to the bubble, so cancelling one
 * owner's tasks leaves the other's running.
 */
#include "game/PlayerUI.h"

#include <string>

#include "engine/Engine.h"
#include "engine/Node.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/SpriteAnimation.h"
#include "engine/ui/Text.h"
#include "engine/ui/TweenAnimation.h"
#include "foundation/log/Log.h"
#include "game/GameServices.h"
#include "game/GameInfo.h"
#include "game/LudoPlayer.h"
#include "game/rules/Defines.h"

namespace ludo {

namespace {
void Show(Node* n, bool show) {
    if (n && n->ActiveSelf() != show) n->SetActive(show);
}

// Null both when the path is missing and when its node has no T, so callers test a single pointer.
// The root itself must not be null.
template <class T>
T* Part(Node* root, const char* path) {
    Node* n = root->Find(path);
    return n ? n->GetComponent<T>() : nullptr;
}
}  // namespace

void PlayerUI::Bind(int index) {
    panelIndex = index;
    Node* n = GetNode();
    goContent = n->Find("Content");
    // Without a "Content" node the parts are looked up right under the panel.
    Node* c = goContent ? goContent : n;
    goDiceNormal = c->Find("Dice/Normal");
    goDiceRoll = c->Find("Dice/Roll");
    goDiceValue = c->Find("Dice/Value");
    goTip = c->Find("Tip");
    // With true here, the first ShowTip(false) would return early and leave the marker as the
    // template had it.
    tipHidden_ = false;  // not known yet
    tipBob_ = goTip ? goTip->GetComponent<TweenAnimation>() : nullptr;
    goAD = c->Find("AD");
    goBot = c->Find("Bot");
    goFastChatFrame = c->Find("Bubble");
    imgEmoji = Part<Image>(c, "Bubble/Emoji");
    txtWord = Part<Text>(c, "Bubble/Word");
    imgValue = goDiceValue ? goDiceValue->GetComponent<Image>() : nullptr;
    animatorRoll = goDiceRoll ? goDiceRoll->GetComponent<SpriteAnimation>() : nullptr;
    // The index belongs to the animator just bound, so BeginRoll has to look it up again.
    diceRollState_ = kNoState;
    imgAvatar = Part<Image>(c, "Avatar");
    imgCountry = Part<Image>(c, "Flag");
    imgTimer = Part<Image>(c, "Timer");
    imgBackColor = Part<Image>(c, "Back");
    txtName = Part<Text>(c, "Name");
    // The whole die area takes the tap, whichever face it shows.
    if (Node* dice = c->Find("Dice"))
        if (auto* b = dice->GetComponent<Button>()) b->AddListener([this] { OnDiceClick(); });
    if (imgAvatar)
        if (auto* b = imgAvatar->GetNode()->GetComponent<Button>()) b->AddListener([this] { OnAvatarClick(); });
    isTimerOn = false;
}

// Loads on first use and keeps the atlas. Without an engine it gives null, and a later call tries
// again.
std::shared_ptr<const Atlas> PlayerUI::AtlasFlag() {
    if (!atlasFlag_ && GetEngine()) atlasFlag_ = GetEngine()->GetResources().LoadAtlas("Flag");
    return atlasFlag_;
}

std::shared_ptr<const Atlas> PlayerUI::AtlasMenu() {
    if (!atlasMenu_ && GetEngine()) atlasMenu_ = GetEngine()->GetResources().LoadAtlas("Menu");
    return atlasMenu_;
}

// Fills the panel for an offline game; an online one gets its data through SetPlayerData. With no
// host or no game nothing changes.
void PlayerUI::SetLocalData(int index) {
    const GameInfo* game = host_ ? host_->ShownGame() : nullptr;
    if (!game || game->IsOnline()) return;
    GetNode()->SetActive(true);
    if (index >= 0 && static_cast<size_t>(index) < game->Players.size())
        SetBackImage(game->Players[static_cast<size_t>(index)]->ColorIndex);
    if (imgCountry) imgCountry->GetNode()->SetActive(false);
    if (DeskPlayerInfoPtr seat = game->GetDeskPlayer(index)) {
        if (txtName) txtName->SetText(seat->Name);
        if (imgAvatar) GameServices::Current().SetAvatar(imgAvatar->GetNode(), seat->Avatar);
    }
    // Pass-and-play: the players across the phone read their panels the right way up.
    if (game->Mode == GameMode::LocalPvp && (index == 1 || index == 2)) {
        // A scale of -1 on both x and y is a half turn, not a mirror image: (10, 4) goes to (-10,
        // -4). The avatar and timer lie under Content when it exists, so their own flip undoes the
        // turn for them and only their places move.
        const Vector3 flip(-1, -1, 1);
        if (goContent) goContent->SetLocalScale(flip);
        if (imgAvatar) imgAvatar->GetNode()->SetLocalScale(flip);
        if (imgTimer) imgTimer->GetNode()->SetLocalScale(flip);
    }
    isSetData = true;
}

// Keeps the shared record, not a copy, for OnAvatarClick. A null record leaves the panel as it
// was.
void PlayerUI::SetPlayerData(const DeskPlayerInfoPtr& info) {
    if (!info) return;
    playerInfo = info;
    // A seat with a player is shown (the panels start hidden until someone sits there).
    GetNode()->SetActive(true);
    if (txtName) txtName->SetText(info->Name);
    if (imgAvatar) GameServices::Current().SetAvatar(imgAvatar->GetNode(), info->Avatar);
    // Colour 0 stays in use when there is no game or the seat lies outside its player list.
    int color = 0;
    const GameInfo* game = host_ ? host_->ShownGame() : nullptr;
    if (game && info->Index >= 0 && static_cast<size_t>(info->Index) < game->Players.size())
        color = game->Players[static_cast<size_t>(info->Index)]->ColorIndex;
    if (imgTimer) {
        imgTimer->SetFillAmount(0);
        ColorRgba c = Defines::GetPieceColor(color);
        imgTimer->SetColor(Color(c.r, c.g, c.b, 0.5f));
    }
    if (imgCountry) {
        imgCountry->GetNode()->SetActive(true);
        if (auto atlas = AtlasFlag()) {
            // Flags are named by the country number, so country 7 looks for sprite "7". An unknown
            // one is logged and the old picture stays.
            if (const Sprite* s = atlas->Find(std::to_string(info->Country)))
                imgCountry->SetSprite(atlas, s);
            else
                Log::Error("no flag " + std::to_string(info->Country));
        }
    }
    SetBackImage(color);
}

void PlayerUI::SetBackImage(int colorIndex) {
    if (!imgBackColor) return;
    // The double modulo brings any colour into 0..3, negative ones too: -1 gives -1, then 3, then
    // 3; 5 gives 1.
    imgBackColor->SetSprite("Menu", std::string(Defines::PlayerBackColors[static_cast<size_t>(((colorIndex % 4) + 4) % 4)]));
}

void PlayerUI::ShowTip(bool isShow) {
    if (!goTip) return;
    // Hidden twice a turn and mostly hidden already; only this sets the marker.
    if (!isShow && tipHidden_) return;
    tipHidden_ = !isShow;
    // Read before SetActive, so that showing a marker already up does not restart its bobbing.
    bool was = goTip->ActiveSelf();
    goTip->SetActive(isShow);
    // The marker bobs only while it is shown.
    if (TweenAnimation* bob = tipBob_) {
        if (isShow && !was)
            bob->Restart();
        else if (!isShow)
            bob->Pause();
    }
}

void PlayerUI::BeginRoll() {
    if (host_) host_->PlaySfx("Audio/sfx_dice_roll");
    Show(goDiceNormal, false);
    Show(goDiceValue, false);
    Show(goDiceRoll, true);
    if (animatorRoll) {
        // Looked up on the first roll; every roll after plays it by its place.
        if (diceRollState_ == kNoState) diceRollState_ = animatorRoll->StateIndex("DiceRoll");
        animatorRoll->PlayState(diceRollState_);
    }
}

// Face n is sprite n - 1, so a 6 takes sprite 5. A value without a sprite keeps the previous
// picture.
void PlayerUI::ShowFace(int dice) {
    if (animatorRoll) animatorRoll->Stop();
    Show(goDiceRoll, false);
    Show(goDiceValue, true);
    if (imgValue && GetEngine()) {
        if (!atlasDice_) atlasDice_ = GetEngine()->GetResources().LoadAtlas("Sprites/diceValues");
        const auto& atlas = atlasDice_;
        const size_t face = static_cast<size_t>(dice - 1);
        if (atlas && dice >= 1 && face < atlas->Sprites().size()) imgValue->SetSprite(atlas, &atlas->Sprites()[face]);
    }
}

void PlayerUI::StartTumble() {
    BeginRoll();
    tumbling_ = true;
    tumbledLongEnough_ = false;
    settleFace_ = 0;
    settleDone_ = nullptr;
    // Every roll captures its own number. If roll 4 is stopped after 0.3 s and roll 5 starts, the
    // timer of roll 4 finds 5 and does nothing, instead of cutting the new roll short.
    const int serial = ++tumbleSerial_;
    Engine* e = GetEngine();
    if (!e) {
        // Without an engine no timer can fire, so the roll counts as long enough and SettleDice
        // finishes it at once.
        tumbledLongEnough_ = true;
        return;
    }
    e->Tasks().After(GetNode(), DiceRollSeconds, [this, serial] {
        if (serial != tumbleSerial_ || !tumbling_) return;
        tumbledLongEnough_ = true;
        // Zero means that no face has come yet; SettleDice will then finish the roll itself.
        if (settleFace_ != 0) FinishTumble();
    });
}

// A face that comes after 0.2 s waits for the timer at 0.7 s; one that comes after 1.1 s is shown
// at once. With no tumble running it starts one, so the die still rolls its full time. A second
// call before the end replaces both face and callback.
void PlayerUI::SettleDice(int dice, std::function<void()> onDone) {
    if (!tumbling_) StartTumble();
    settleFace_ = dice;
    settleDone_ = std::move(onDone);
    if (tumbledLongEnough_) FinishTumble();
}

void PlayerUI::FinishTumble() {
    tumbling_ = false;
    ShowFace(settleFace_);
    // The callback is moved out and the member cleared before the call, because the callback may
    // start another roll; clearing afterwards would wipe that roll's own callback.
    std::function<void()> done = std::move(settleDone_);
    settleDone_ = nullptr;
    if (done) done();
}

// Drops the waiting callback without calling it. A StartDice roll is not affected, since it never
// sets tumbling_.
void PlayerUI::StopTumble() {
    if (!tumbling_) return;
    tumbling_ = false;
    ++tumbleSerial_;
    settleDone_ = nullptr;
    if (animatorRoll) animatorRoll->Stop();
    Show(goDiceRoll, false);
    Show(goDiceValue, false);
    Show(goDiceNormal, true);
}

void PlayerUI::StartDice(int dice, std::function<void()> onDone) {
    BeginRoll();
    Engine* e = GetEngine();
    auto done = [this, dice, onDone = std::move(onDone)] {
        ShowFace(dice);
        if (onDone) onDone();
    };
    // Here onDone runs before StartDice returns; with an engine it runs later, from the task.
    if (!e) {
        done();
        return;
    }
    e->Tasks().After(GetNode(), DiceRollSeconds, std::move(done));
}

void PlayerUI::StartTimer() {
    allTimer = nowTimeLeft = static_cast<float>(Defines::StepLimit);
    isTimerOn = true;
}

void PlayerUI::StopTimer() {
    isTimerOn = false;
    if (imgTimer) imgTimer->SetFillAmount(0);
}

// Changes only the time left, so it belongs after StartTimer, which would set it back to the full
// limit. With a limit of 15 and 6 used, 9 remain and the ring stands at 0.6.
void PlayerUI::AysncTimer(int stepUsed) { nowTimeLeft = static_cast<float>(Defines::StepLimit - stepUsed); }

void PlayerUI::Update() {
    if (!isTimerOn) return;
    // Drawn before this frame's time is taken off, so the first frame after StartTimer shows a
    // full ring.
    if (imgTimer) imgTimer->SetFillAmount(allTimer > 0 ? nowTimeLeft / allTimer : 0);
    Engine* e = GetEngine();
    nowTimeLeft -= e ? static_cast<float>(e->UnscaledDeltaTime()) : 0.0f;
    if (nowTimeLeft <= 0) isTimerOn = false;
}

void PlayerUI::ShowFastChat(int type, int index) {
    if (!goFastChatFrame) return;
    goFastChatFrame->SetActive(false);
    goFastChatFrame->SetActive(true);
    Engine* e = GetEngine();
    // Type 2 is an emoji and type 1 a phrase; each hides the other's part, since both share the
    // bubble. Emoji names count from 1, so index 0 shows "1".
    if (type == 2) {
        if (imgEmoji) {
            imgEmoji->GetNode()->SetActive(true);
            imgEmoji->SetSprite("Emoji", std::to_string(index + 1));
        }
        if (txtWord) txtWord->GetNode()->SetActive(false);
    } else if (type == 1) {
        if (txtWord) {
            txtWord->GetNode()->SetActive(true);
            if (index >= 0 && static_cast<size_t>(index) < Defines::FastChatWords.size())
                txtWord->SetKey(std::string(Defines::FastChatWords[static_cast<size_t>(index)]));
            else
                Log::Error("no quick phrase " + std::to_string(index));
        }
        if (imgEmoji) imgEmoji->GetNode()->SetActive(false);
    }
    // The bubble goes away by itself; a new message starts its time again.
    if (e) {
        Node* bubble = goFastChatFrame;
        // Without this, a message sent 2 s after another would vanish after 1 s, when the first
        // timer ends.
        e->Tasks().CancelOwner(bubble);
        e->Tasks().After(bubble, BubbleSeconds, [bubble] { bubble->SetActive(false); });
    }
}

void PlayerUI::Restart() {
    // StartDice has no serial number to check, so cancelling its task is what keeps an old roll
    // from showing its face in the new game.
    if (Engine* e = GetEngine()) e->Tasks().CancelOwner(GetNode());
    if (animatorRoll) animatorRoll->Stop();
    tumbling_ = false;
    settleDone_ = nullptr;
    ++tumbleSerial_;
    Show(goDiceNormal, true);
    Show(goDiceRoll, false);
    Show(goDiceValue, false);
    ShowTip(false);
}

void PlayerUI::LocalRemove() { GetNode()->SetActive(false); }

void PlayerUI::OnAvatarClick() {
    const GameInfo* game = host_ ? host_->ShownGame() : nullptr;
    // playerInfo comes from SetPlayerData alone, so a tap before that does nothing.
    if (!game || !game->IsOnline() || !playerInfo) return;
    GameServices::Current().ShowUserInfo(*playerInfo);
}

// Checks no turn here; the host receives the player's index and decides.
void PlayerUI::OnDiceClick() {
    if (host_) host_->OnClickDice(panelIndex);
}

}  // namespace ludo
