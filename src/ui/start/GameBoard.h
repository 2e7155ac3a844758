#pragma once
#include <functional>
#include <memory>
#include <optional>

#include "game/GameInfo.h"
#include "game/records/DeskInfo.h"
#include "online/fair/FairDice.h"
#include "ui/stack/SingleUiBehaviour.h"
#include "ui/stack/UIGroup.h"

namespace ludo {

class GameBoard;
class Ludo;

// The online half of a board, made for each online game it shows (OnlineBoard, in ui/board): the
// table's pushes, counters and buttons.
class GameBoardTable {
public:
    virtual ~GameBoardTable() = default;
    // Once a frame while the board is open.
    virtual void OnFrame() = 0;
    // The player confirmed leaving: "Desk.Leave", then back to the menu.
    virtual void Leave() = 0;
    virtual std::optional<FairDice::Check> DiceVerdict() const = 0;
};

// The game screen on the stack for all four modes: it covers the stack with the game's template
// "UI/GameBoard" and starts the game on it. Online, its table (OnlineTable) serves the "Desk" pushes
// and hands the "Game" pushes to the controller. The back key there asks before leaving; leaving
// returns to the menu and the board is destroyed.
class GameBoard : public SingleUiBehaviour<GameBoard>, public UIShowArgs<GameBoard, GameInfoPtr, DeskInfoPtr>, public IUIBackKey {
public:
    static constexpr const char* UIName = "UI/GameBoard";
    static inline UIGroupPtr Group;

    GameInfoPtr gameInfo;
    DeskInfoPtr deskInfo;

    GameBoard();
    ~GameBoard() override;

    // Makes `info` the current game and covers the stack with the board (deskInfo: none offline).
    static UIGroupPtr Show(GameInfoPtr info, DeskInfoPtr deskInfo);
    // Gives the game's template its screen component when it is built for the stack.
    static void RegisterTemplate();
    // Makes the online half for a board that opens an online game; none: online games show only
    // the board.
    static inline std::function<std::unique_ptr<GameBoardTable>(GameBoard&)> MakeTable;
    // The menu's rules page and table information (the lobby's screens).
    static inline std::function<void()> OnHelp, OnTableInfo;

    void OnUIShowArgs(GameInfoPtr info, DeskInfoPtr desk);
    void OnUIResume(bool fromCover) override;
    void OnUIDespawn() override;
    bool OnUIBackKey() override;
    // Asks "UI_GAMEBOARD_2"; on confirm, back to the menu (online: after "Desk.Leave").
    void ExitGame();
    void RestartGame();
    void OnMenuClick();
    void ShowMenuDrop(bool isShow);
    void OnEmojiClick();
    // The diamond counter: the player's balance, in every mode.
    void RefreshDiamond();
    // Hand of god, against the computer only: the value of the next roll, or the hint out of turn.
    void OnADClick();

    // The online half of this board; null offline.
    GameBoardTable* Table() const { return table_.get(); }
    Ludo* Controller() const { return ludo_; }
    // The check of the table's dice once the seed is revealed (for the game-over dialog).
    std::optional<FairDice::Check> DiceVerdict() const;

protected:
    void Update() override;

private:
    void BindButtons();
    Ludo* ludo_ = nullptr;
    std::unique_ptr<GameBoardTable> table_;
    bool menuOpen_ = false;
    bool buttonsBound_ = false;
};

}  // namespace ludo
