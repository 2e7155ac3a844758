#pragma once
#include "game/GameInfo.h"
#include "game/records/DeskInfo.h"
#include "ui/stack/SingleUiBehaviour.h"
#include "ui/stack/UIGroup.h"

namespace ludo {

class Ludo;

// The game screen on the stack, for the offline modes so far: it covers the stack with the game's
// template "UI/GameBoard" and starts the game on it. The back key there asks before leaving; leaving
// returns to the menu and the board is destroyed.
class GameBoard : public SingleUiBehaviour<GameBoard>, public UIShowArgs<GameBoard, GameInfoPtr, DeskInfoPtr>, public IUIBackKey {
public:
    static constexpr const char* UIName = "UI/GameBoard";
    static inline UIGroupPtr Group;

    GameInfoPtr gameInfo;
    DeskInfoPtr deskInfo;

    // Makes `info` the current game and covers the stack with the board (deskInfo: none offline).
    static UIGroupPtr Show(GameInfoPtr info, DeskInfoPtr deskInfo);
    // Gives the game's template its screen component when it is built for the stack.
    static void RegisterTemplate();

    void OnUIShowArgs(GameInfoPtr info, DeskInfoPtr desk);
    bool OnUIBackKey() override;
    // Asks "UI_GAMEBOARD_2"; on confirm, back to the menu.
    void ExitGame();

private:
    Ludo* ludo_ = nullptr;
};

}  // namespace ludo
