/*
 * Finds the nodes of the board template once, keeps typed pointers to them, and drives mode badge,
 * seating, home highlights, chat and cheat panel through those pointers. Bind has to run before
 * OnCreated, because OnCreated records the panel positions from the panels Bind found. AdaptMap
 * then seats players from those recorded positions instead of the current ones, so seating again
 * does not build on an earlier shuffle. A part that was not found stays null, and the setters test
 * for that before they touch it.
 */
#include "game/LudoRes.h"

#include <string>

#include "engine/Engine.h"
#include "engine/Node.h"
#include "engine/ui/Button.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/TweenAnimation.h"
#include "game/GameServices.h"
#include "game/GameInfo.h"
#include "game/rules/Defines.h"
#include "game/LudoPlayer.h"
#include "game/PlayerUI.h"

namespace ludo {

namespace {
// Length of a fade in one direction. The blink loops back and forth, so a full dim and return
// takes twice this, 1 second.
constexpr double BlinkSeconds = 0.5;
constexpr float BlinkLowAlpha = 0.25f;
}  // namespace

void LudoRes::Bind() {
    Node* n = GetNode();
    for (int s = 0; s < 4; ++s) {
        // Emptied first because the loop below appends; a second Bind would otherwise list each
        // spot twice.
        PiecesN[static_cast<size_t>(s)].clear();
        Node* spots = n->Find("Board/Rect/Pieces" + std::to_string(s));
        if (spots)
            for (size_t k = 0; k < spots->ChildCount(); ++k) PiecesN[static_cast<size_t>(s)].push_back(spots->Child(k));
        Players[static_cast<size_t>(s)] = n->Find("Board/Rect/Players" + std::to_string(s));
        if (Node* ui = n->Find("PlayerUI" + std::to_string(s))) {
            // An existing panel component is reused, so binding again does not put a second one on
            // the same node.
            PlayerUI* p = ui->GetComponent<PlayerUI>();
            if (!p) p = ui->AddComponent<PlayerUI>();
            p->Bind(s);
            PlayerUIs[static_cast<size_t>(s)] = p;
        }
        Node* home = n->Find("Board/imgBoard/Home" + std::to_string(s));
        homeAreas[static_cast<size_t>(s)] = home;
        // The image is looked up here once so that SetHomeAlpha, which runs as turns change, needs
        // no component search.
        homeImages_[static_cast<size_t>(s)] = home ? home->GetComponent<Image>() : nullptr;
    }
    if (Node* mode = n->Find("Mode")) imgMode = mode->GetComponent<Image>();
    if (Node* label = n->Find("Mode/Label")) txtMode = label->GetComponent<Text>();
    if (Node* chat = n->Find("Chat")) btnChat = chat->GetComponent<Button>();
    goChatRedPoint = n->Find("Chat/RedPoint");
    if (Node* cheat = n->Find("Cheat")) tweenPosition = cheat->GetComponent<TweenAnimation>();
    // Holds just the marks that were found, in the order even, odd, high, low. An index matches
    // that order only while all four exist; a missing mark moves the later ones down.
    goCheats.clear();
    for (const char* dice : {"DiceEven", "DiceOdd", "DiceHigh", "DiceLow"})
        if (Node* mark = n->Find(std::string("Cheat/") + dice + "/Mark")) goCheats.push_back(mark);
    auto text = [n](const char* path) -> Text* {
        Node* t = n->Find(path);
        return t ? t->GetComponent<Text>() : nullptr;
    };
    goMatching = n->Find("Matching");
    txtMatch = text("Matching/Text");
    txtJoinCounts = text("Matching/Joined");
    txtWin = text("Pot/Text");
    txtDiamond = text("Diamond/Text");
    txtLeftCheat = text("CheatBtn/Left");
    txtCheatDiamond = text("CheatBtn/Price");
    goFastChat = n->Find("FastChat");
    if (Node* hog = n->Find("HandsOfGod")) btnHandsOfGod = hog->GetComponent<Button>();
    txtHandsOfGodTimes = text("HandsOfGod/Times");
    goHandsOfGodTip = n->Find("HandsOfGod/Tip");
}

void LudoRes::OnCreated(GameInfo* game) {
    PlayerPos.clear();
    PLayerLayoutPos.clear();
    for (PlayerUI* ui : PlayerUIs) {
        // A missing panel still gets a zero entry, so the index in both lists stays the seat
        // number and AdaptMap finds its four positions.
        PlayerPos.push_back(ui ? ui->GetNode()->LocalPosition() : Vector3());
        PLayerLayoutPos.push_back(ui && ui->goContent ? ui->goContent->LocalPosition() : Vector3());
    }
    if (imgMode && game) {
        // The cast turns a negative mode into a huge number, so the single upper bound check below
        // rejects both ends.
        size_t mode = static_cast<size_t>(game->Mode);
        if (mode < Defines::ModeStrs.size()) imgMode->SetSprite("Text", std::string(Defines::ModeStrs[mode]));
    }
    if (txtMode && game) {
        size_t mode = static_cast<size_t>(game->Mode);
        if (mode < Defines::Modes.size()) txtMode->SetKey(std::string(Defines::Modes[mode]));
    }
    // An online game is not seated here; its players keep their MyPosIndex until AdaptMap is
    // called separately.
    if (game && !game->IsOnline()) AdaptMap(*game);
    SetChatEnable(GameServices::Current().GetSettingBool("SettingChat", true));
}

// Seats count on from the local player. With 4 players and MyIndex 2, player 2 gets seat 0, player
// 3 seat 1, player 0 seat 2 and player 1 seat 3. Nothing changes with fewer than two players, a
// local index out of range, or before OnCreated has recorded four positions.
void LudoRes::AdaptMap(GameInfo& game) {
    auto& players = game.Players;
    const int n = static_cast<int>(players.size());
    const int m = game.MyIndex;
    if (n < 2 || m < 0 || m >= n || PlayerPos.size() < 4) return;
    auto place = [&](int player, int seat) {
        if (PlayerUI* ui = PlayerUIs[static_cast<size_t>(player)]) {
            ui->GetNode()->SetLocalPosition(PlayerPos[static_cast<size_t>(seat)]);
            if (ui->goContent) ui->goContent->SetLocalPosition(PLayerLayoutPos[static_cast<size_t>(seat)]);
        }
        // Set even when the player has no panel, since the pieces turn their track by this seat.
        players[static_cast<size_t>(player)]->MyPosIndex = seat;
    };
    // With two players the other one takes seat 2, not seat 1 as the general loop would give.
    if (n == 2) {
        place(m, 0);
        place((m + 1) % 2, 2);
        return;
    }
    for (int k = 0; k < n && k < 4; ++k) place((m + k) % n, k);
}

void LudoRes::SetHomeAlpha(int index, bool isEnable) {
    if (index < 0 || index >= 4) return;
    Node* area = homeAreas[static_cast<size_t>(index)];
    TweenPtr& tween = tweenAlphas[static_cast<size_t>(index)];
    // One blink per area for the whole game: it waits paused between turns, and restarted from full
    // opacity it plays exactly as a new one would.
    Image* img = area ? homeImages_[static_cast<size_t>(index)] : nullptr;
    // Paused before the alpha is reset, so a running blink cannot write a dimmed value over the
    // full opacity.
    if (tween) tween->Pause();
    if (!area) return;
    if (img) img->SetAlpha(1);
    // The highlight is only drawn while it blinks.
    area->SetActive(isEnable);
    Engine* e = GetEngine();
    if (isEnable && img && e) {
        // The first call for an area, or one whose tween has ended, takes the other branch and
        // builds a new blink.
        if (tween && tween->IsActive()) {
            tween->Restart();
        } else {
            tween = e->Tweens().Fade(img, BlinkLowAlpha, BlinkSeconds);
            tween->SetLoops(-1, LoopType::Yoyo)->SetEase(Ease::InOutSine);
        }
    }
}

// Any index outside 0 to 2, negative ones included, yields the list of seat 3, so the lookup stays
// in range.
const std::vector<Node*>& LudoRes::GetPieces(int index) const {
    if (index >= 0 && index <= 2) return PiecesN[static_cast<size_t>(index)];
    return PiecesN[3];
}

void LudoRes::SetCheatShow(bool isShow) {
    // Recorded before the null test, so IsCheatShown follows the last request even without an
    // animated panel.
    cheatShown_ = isShow;
    if (!tweenPosition) return;
    if (isShow)
        tweenPosition->PlayForward();
    else
        tweenPosition->PlayBackwards();
}

void LudoRes::SetChatEnable(bool isEnable) {
    if (!btnChat) return;
    btnChat->interactable = isEnable;
    if (auto* g = btnChat->GetNode()->GetComponent<Graphic>()) g->grey = !isEnable;
}

void LudoRes::ShowChatRedPoint(bool isShow) {
    if (goChatRedPoint) goChatRedPoint->SetActive(isShow);
}

}  // namespace ludo
