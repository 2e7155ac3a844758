/*
 * Covers the main stack with the game screen and runs one game at a time on it. Show stores the
 * game as Ludo::Info and hands it with the desk to the stack, which delivers both to OnUIShowArgs;
 * there the controller is wired and, for an online game, MakeTable supplies the table that Update
 * then steps. The pool can hand the same board back for another game, so OnUIShowArgs first clears
 * what the last one left, while button listeners stay bound. ExitGame asks first, then lets the
 * table leave or returns to the menu.
 */
#include "ui/start/GameBoard.h"

#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/Node.h"
#include "engine/ui/Button.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Text.h"
#include "engine/ui/TweenAnimation.h"
#include "economy/player/PlayerModule.h"
#include "foundation/host/Client.h"
#include "foundation/log/Log.h"
#include "game/Ludo.h"
#include "game/LudoRes.h"
#include "game/Piece.h"
#include "game/ScreenParts.h"
#include "game/ScreenBuilder.h"
#include "platform/ads/AdsModule.h"
#include "platform/analytics/StatEvent.h"
#include "ui/dialogs/Black.h"
#include "ui/dialogs/CommonDialog.h"
#include "ui/localization/LString.h"
#include "ui/localization/LocalizedUtil.h"
#include "ui/start/ModMenu.h"
#include "ui/menu/MenuEntries.h"
#include "ui/setup/ChooseRollDialog.h"
#include "ui/menu/MenuReturn.h"

namespace ludo {

namespace {
// Offline seats have no server profile: the player against the computer shows the profile's own
// avatar, every other seat a built-in one that differs from it.
void GiveOfflineAvatars(GameInfo& game) {
    PlayerModule* player = Client::Ins ? Client::Ins->Get<PlayerModule>(ModuleSlot::Player) : nullptr;
    JTokenPtr mine = player ? player->Me().Avatar : JTokenPtr();
    // An avatar that is not a number counts as 0 here, yet the player's own seat still gets it
    // unchanged below.
    int base = mine && mine->IsNumber() ? mine->OptInt(0) : 0;
    for (size_t i = 0; i < game.DeskPlayers.size(); ++i) {
        DeskPlayerInfoPtr& seat = game.DeskPlayers[i];
        if (!seat) continue;
        // The sum wraps base + 3 * i into 1..10: with base 4, seats 1, 2 and 3 get 7, 10 and 3.
        if (game.Mode == GameMode::LocalAi && static_cast<int>(i) == game.MyIndex && mine)
            seat->Avatar = mine;
        else
            seat->Avatar = JToken::Create(static_cast<int32_t>((base + 3 * static_cast<int>(i) + 9) % 10 + 1));
    }
}

// A missing node or one without a Button is skipped silently, so a layout may leave out any of
// these controls.
void OnTap(Node* root, const char* path, std::function<void()> fn) {
    Node* n = root->Find(path);
    Button* b = n ? n->GetComponent<Button>() : nullptr;
    if (b) b->AddListener(std::move(fn));
}
}  // namespace

GameBoard::GameBoard() { WantUpdate(); }

GameBoard::~GameBoard() = default;

UIGroupPtr GameBoard::Show(GameInfoPtr info, DeskInfoPtr deskInfo) {
    if (!ModMenu::Ins) {
        Log::Error("GameBoard: no screen stack to open on");
        return nullptr;
    }
    // Set before Cover, so code that runs while the board is being built already sees this game.
    Ludo::Info = info;
    UIGroupPtr g = ModMenu::Ins->Cover({UIName}, false, {info, deskInfo});
    if (g) Group = g;
    return g;
}

void GameBoard::RegisterTemplate() {
    UIMod::SetTemplateSetup(UIName, [](Node* instance) {
        // The check keeps an instance that already has the component from getting a second one.
        if (!instance->GetComponent<GameBoard>()) instance->AddComponent<GameBoard>();
    });
}

void GameBoard::OnUIShowArgs(GameInfoPtr info, DeskInfoPtr desk) {
    gameInfo = std::move(info);
    deskInfo = std::move(desk);
    Ludo::Info = gameInfo;
    // The last game's table goes before the controller is wired again, so it cannot act on the new
    // game.
    table_.reset();
    if (gameInfo && !gameInfo->IsOnline()) GiveOfflineAvatars(*gameInfo);
    // A board taken back from the pool still holds the last game's pieces.
    if (ludo_) {
        for (Piece* p : ludo_->AllPieces)
            if (p) p->GetNode()->Destroy();
        // The list holds raw pointers, so it is emptied together with the nodes and the next
        // wiring starts without stale pieces.
        ludo_->AllPieces.clear();
    }
    Result<Ludo*> wired = ScreenBuilder::WireGameScreen(*GetEngine(), GetNode());
    // Null after a failed wiring; methods such as OnUIResume, OnADClick and OnEmojiClick check for
    // that before using it.
    ludo_ = wired ? *wired : nullptr;
    if (!wired) {
        Log::Error("the game screen could not be opened: " + wired.Error());
        return;
    }
    BindButtons();
    ShowMenuDrop(false);
    RefreshDiamond();
    // The controls of some modes only woke with the board's first game; a board taken back from the
    // pool (the tutorial's, a game of another mode) would still show that game's.
    std::vector<ButtonShows*> modeOnly;
    GetNode()->GetComponentsInChildren(modeOnly, true);
    for (ButtonShows* b : modeOnly) b->Apply();
    if (gameInfo && gameInfo->IsOnline()) {
        // Made last, so that MakeTable finds Controller() and the game info already set on the
        // board.
        if (MakeTable) table_ = MakeTable(*this);
        else Log::Error("GameBoard: an online game without its table");
    } else if (ludo_->Res) {
        if (Text* t = ludo_->Res->txtHandsOfGodTimes) t->SetText(std::to_string(ludo_->HandOfGodTimes));
    }
}

// Binds once in the board's life, since listeners add up: bound twice, one tap on MenuBtn would
// open the menu and close it again.
void GameBoard::BindButtons() {
    if (buttonsBound_) return;
    buttonsBound_ = true;
    Node* root = GetNode();
    OnTap(root, "MenuBtn", [this] { OnMenuClick(); });
    OnTap(root, "MenuDrop/BtnRestart", [this] { RestartGame(); });
    OnTap(root, "MenuDrop/BtnExit", [this] { ExitGame(); });
    OnTap(root, "HandsOfGod", [this] { OnADClick(); });
    OnTap(root, "MenuDrop/BtnSetting", [this] {
        ShowMenuDrop(false);
        MenuEntries::Current().OpenSetting();
    });
    OnTap(root, "Diamond", [] { MenuEntries::Current().OpenDiamondStore(); });
    OnTap(root, "MenuDrop/BtnHelp", [this] {
        ShowMenuDrop(false);
        if (OnHelp) OnHelp();
    });
    OnTap(root, "MenuDrop/BtnRule", [this] {
        ShowMenuDrop(false);
        if (OnTableInfo) OnTableInfo();
    });
    OnTap(root, "Emoji", [this] { OnEmojiClick(); });
}

void GameBoard::Update() {
    if (table_) table_->OnFrame();
}

// Runs after a cover and after an overlay alike. The roll choice may have been on top, so the
// remaining uses are shown afresh; at 0 the button is both disabled and grey, from 1 up neither.
void GameBoard::OnUIResume(bool) {
    if (ludo_ && ludo_->Res) {
        if (Text* t = ludo_->Res->txtHandsOfGodTimes) t->SetText(std::to_string(ludo_->HandOfGodTimes));
        if (Button* b = ludo_->Res->btnHandsOfGod) {
            b->interactable = ludo_->HandOfGodTimes > 0;
            if (auto* g = b->GetNode()->GetComponent<Graphic>()) g->grey = ludo_->HandOfGodTimes <= 0;
        }
    }
    // The diamond store may have been on top.
    RefreshDiamond();
    ShowMenuDrop(false);
}

void GameBoard::RefreshDiamond() {
    if (ludo_ && ludo_->Res && ludo_->Res->txtDiamond) ludo_->Res->txtDiamond->SetText(std::to_string(PlayerModule::Diamond()));
}

// A pooled board lives on, so the table is dropped here rather than left to the destructor; Update
// then has nothing to step.
void GameBoard::OnUIDespawn() { table_.reset(); }

std::optional<FairDice::Check> GameBoard::DiceVerdict() const {
    if (!table_) return std::nullopt;
    return table_->DiceVerdict();
}

// Another mode or an invalid seat ends it silently. Out of the Start state the tap only shows the
// hint, and with no uses left it does nothing. The count is only read here, not lowered.
void GameBoard::OnADClick() {
    Ludo* l = ludo_;
    if (!l || !gameInfo || gameInfo->Mode != GameMode::LocalAi || !l->IsValidPlayer(gameInfo->MyIndex)) return;
    if (l->MyPlayer().State != GameState::Start) {
        if (l->Res && l->Res->goHandsOfGodTip && !l->Res->goHandsOfGodTip->ActiveSelf()) l->Res->goHandsOfGodTip->SetActive(true);
        return;
    }
    if (l->HandOfGodTimes <= 0) return;
    // The rewarded video before the choice comes with the advertising screens; the choice opens at once.
    StatEvent::单机_使用上帝之手.Trigger();
    ChooseRollDialog::Show();
}

void GameBoard::OnMenuClick() { ShowMenuDrop(!menuOpen_); }

// menuOpen_ records the last request even when the layout has no tween, and OnMenuClick toggles
// from it.
void GameBoard::ShowMenuDrop(bool isShow) {
    menuOpen_ = isShow;
    Node* drop = GetNode()->Find("MenuDrop");
    TweenAnimation* tween = drop ? drop->GetComponent<TweenAnimation>() : nullptr;
    if (!tween) return;
    if (isShow) tween->PlayForward();
    else tween->PlayBackwards();
}

void GameBoard::OnEmojiClick() {
    if (!ludo_ || !ludo_->Res || !ludo_->Res->goFastChat) return;
    Node* panel = ludo_->Res->goFastChat;
    // Toggles from the panel's own state instead of a flag, so it stays right when other code
    // hides the panel.
    panel->SetActive(!panel->ActiveSelf());
}

void GameBoard::RestartGame() {
    ShowMenuDrop(false);
    if (gameInfo && gameInfo->IsOnline()) return;
    Black::FadeOutIn(0.35, [] {
        // Looked up when the fade calls back, not captured, because the game may be gone by then.
        if (Ludo* l = Ludo::Ins()) l->RestartGame();
    }, nullptr);
}

// Taking the key in every case stops ModMenu from closing the board itself; it stays open until
// the player confirms.
bool GameBoard::OnUIBackKey() {
    ExitGame();
    return true;
}

void GameBoard::ExitGame() {
    CommonDialog::Confirm(LocalizedUtil::T(LString::UI_GAMEBOARD_1), LocalizedUtil::T(LString::UI_GAMEBOARD_2), [] {
        // The board is looked up on confirmation, so one that went away while the dialog was open
        // is not touched. With a table, leaving is the table's work; otherwise a game still in
        // play is counted as abandoned, by mode, before the menu returns.
        GameBoard* board = GameBoard::Ins;
        if (board && board->table_) {
            board->table_->Leave();
        } else {
            Ludo* l = Ludo::Ins();
            if (l && l->IsGamePlaying && Ludo::Info)
                (Ludo::Info->Mode == GameMode::LocalPvp ? StatEvent::本地_中途离开 : StatEvent::单机_中途离开).Trigger();
            ReturnToMenu();
        }
        if (AdsModule* ads = AdsModule::Get()) ads->ShowInter("ExitGame", nullptr, nullptr);
    }, nullptr);
}

}  // namespace ludo
