#pragma once
// The online half of the game board: its table (OnlineTable) on the session's router, the online
// buttons, the reconnecting check every frame and the notice's end on every login answer.
//
//     OnlineBoard::Install();                   // once, by the program: boards of online games get one
//     if (auto* t = OnlineBoard::Current()) t->Table().DiceVerdict();
#include <functional>
#include <optional>

#include "foundation/host/ClientEvent.h"
#include "ui/board/OnlineTable.h"
#include "ui/start/GameBoard.h"

namespace ludo {

class OnlineBoard : public GameBoardTable {
public:
    // Online boards from now on get their table on the network module's router with the shell's
    // screens; the game's services become the online ones.
    static void Install();
    // The online half of the open board; null when none is open or it shows an offline game.
    static OnlineBoard* Current();

    // `connected`: the session is logged in and its connection up.
    OnlineBoard(GameBoard& board, RPCRouter* router, TableScreens& screens, std::function<bool()> connected);
    ~OnlineBoard() override;
    OnlineBoard(const OnlineBoard&) = delete;
    OnlineBoard& operator=(const OnlineBoard&) = delete;

    void OnFrame() override;
    void Leave() override { table_.Leave(); }
    std::optional<FairDice::Check> DiceVerdict() const override { return table_.DiceVerdict(); }
    OnlineTable& Table() { return table_; }

private:
    void OnConnect(const ClientEvent&, const EventArgs&);
    static void BindButtons(Node* root);
    OnlineTable table_;
    std::function<bool()> connected_;
};

}  // namespace ludo
