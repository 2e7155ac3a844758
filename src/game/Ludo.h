#pragma once
#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/Component.h"
#include "engine/Signal.h"
#include "game/GameInfo.h"
#include "game/GameServices.h"
#include "game/PanelHost.h"
#include "game/SquareList.h"
#include "game/rules/Defines.h"
#include "game/rules/Rules.h"

namespace ludo {

class AI;
class AudioSource;
class Board;
class LudoRes;
class Node;
class Piece;
struct AudioClip;

// The game controller, one per game screen: the current game, the players, the occupancy of the
// board, the dice tables and counters, whose turn it is. Offline it runs the whole game; online it
// mirrors the server through the "Game" pushes.
class Ludo : public Component, public PanelHost {
public:
    // The game the screen shows; set before the screen opens.
    static GameInfoPtr Info;
    // The controller of the open game screen, or null.
    static Ludo* Ins() { return instance_; }

    ludo::AI* ai = nullptr;  // not used: the brains belong to the players
    std::vector<int> BoardPos;
    int CheatTimes = 0;
    int CurPlayerIndex = 0;
    DiceTable Dices = Defines::NormalDices;
    DiceTable AIDices = Defines::NormalDices;
    int HandOfGodTimes = Defines::AllHandsOfGodTimes;
    bool IsGamePlaying = false;
    bool IsHandsOfGodTip = true;
    bool isInited = false;
    int LastCheatIndex = -1;
    Board* LudoBoard = nullptr;
    std::vector<LudoPlayerPtr> Players;
    LudoRes* Res = nullptr;
    GameResult Result = GameResult::None;
    bool UseCheat = false;
    int UseHandsOfGodDice = -1;
    std::vector<Piece*> AllPieces;
    bool LastDice6 = false;

    // What happened, for the screens around the board, the simulator and tests.
    Signal<int, int> EvtDice;                          // player index, roll
    Signal<const Piece&> EvtPieceMoved;                // a move landed and its turn was decided
    Signal<const Piece&, const Piece&> EvtCaptured;    // mover, captured piece
    Signal<int> EvtGameOver;                           // winner
    // A roll the server drew, as it told it: seat, and the record with "dice", "roll" and, for a
    // cheat, "cheat" (the local player's from the dice answer's "EX", the others' from the pushes).
    Signal<int, const JObjectPtr&> EvtServerRoll;

    Ludo();
    ~Ludo() override;

    LudoPlayer& CurPlayer() const;
    LudoPlayer& MyPlayer() const;
    bool IsInited() const { return isInited; }
    bool IsOnline() const { return Info && Info->IsOnline(); }
    // The local player's index, 0 without a game.
    int MyIndex() const { return Info ? Info->MyIndex : 0; }
    // Whether the server plays for the local player.
    bool IsRobotPlaying() const { return Info && Info->IsRobotPlaying; }
    const GameInfo* ShownGame() const override { return Info.get(); }

    // The screen calls this once its parts are bound: registers the controller and, offline,
    // starts the game.
    void OnCreated(Board* board, LudoRes* res);

    void Init();
    void StartGame();
    void RestartGame();
    void SetPosAndColor();
    void SetPlayerInfo();

    void OnClickDice(int index) override;
    void OnGMClickDice(int dice);
    int Dice();
    void NextTurn();
    void OnNextTurn();
    void GameOver(int winIndex);
    void SetAllPieceLayer();
    // Draws a piece above everything else under its parent, as a moving one is.
    void RaisePiece(Piece& piece);

    void RemoveLocalPlayer(int index);
    void RemoveOnlinePlayer(int index);
    void StopRobotPlaying();

    void BoardFromSteps(const std::vector<int>& mvList);
    void OnResume(const DeskInfo& deskInfo, bool fromRestart);

    // Cheat dice (online): choosing k again clears the choice.
    bool CanChooseCheat() const;
    void ChooseCheat(int k);
    void ClearCheat();
    // Hand of god (against the computer): takes one use and rolls exactly `value`.
    bool CanUseHandOfGod() const;
    bool UseHandOfGod(int value);

    // --- pushes of the module "Game"
    void OnDice(const GameReq& req);
    void OnRobotDice(const GameReq& req);
    void OnMovePiece(const GameReq& req);
    void OnRobotMovePiece(const GameReq& req);
    void OnTurnStart(const GameReq& req);
    void OnRobotTurnStart(const GameReq& req);
    void OnTurnEnd(const GameReq& req);
    void OnFinish(const GameReq& req);
    // The handler methods above by name, for a router registering this object under "Game".
    static std::span<const std::string_view> PushMethods();
    // Calls the handler named `method`; false when there is none. Exceptions of the JSON layer
    // (a missing member) pass to the caller, which logs them.
    bool InvokePush(std::string_view method, const GameReq& req);

    // --- helpers shared by the pieces and players
    // The square codes held by two or more slots of BoardPos.
    SquareList SharedSquares() const;
    // Lays out every piece on each of the given square codes as a stack.
    void LayoutStacks(const SquareList& shared);
    // The table as the rules see it.
    Rules::RulesState Snapshot() const;
    // Whether any other piece, wherever it is, holds the cell of `piece`.
    bool OthersOnCell(const Piece& piece) const;
    void PlaySfx(std::string_view clipPath) override;
    bool IsValidPlayer(int index) const { return index >= 0 && static_cast<size_t>(index) < Players.size(); }

protected:
    void OnDestroy() override;

private:
    // The result is shown once every piece has landed (the winning hop is seen), or after `waitLeft`
    // seconds whatever moves.
    void ShowResultWhenStill(int winner, double waitLeft);
    static inline Ludo* instance_ = nullptr;
    void ApplyDeskState(LudoPlayer& player, int serverState);
    std::shared_ptr<AudioSource> sfx_;
    std::vector<Piece*> layerOrder_;
    std::vector<std::pair<std::string, std::shared_ptr<const AudioClip>>> clips_;
};

}  // namespace ludo
