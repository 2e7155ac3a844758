/*
 * Connects the game board to an online table. Install swaps in the online services and a factory
 * that gives each new board its table half, wired to the session's router. From then on frames,
 * login events and button taps are passed on to that table. Board nodes are reused, so taps look
 * up the current online half instead of holding on to one.
 */
#include "ui/board/OnlineBoard.h"

#include <string>

#include "engine/Component.h"
#include "engine/Node.h"
#include "engine/ui/Button.h"
#include "foundation/host/Client.h"
#include "foundation/log/Log.h"
#include "online/session/NetworkModule.h"
#include "ui/board/OnlineGameServices.h"
#include "ui/board/ShellTableScreens.h"

namespace ludo {

namespace {
NetworkModule* Net() { return Client::Ins ? Client::Ins->Get<NetworkModule>(ModuleSlot::Network) : nullptr; }

// Marks a board node whose online buttons are bound (a board is reused from the pool).
class OnlineButtonsBound : public Component {};

// A path or button missing from the layout is skipped silently. The handler keeps no table
// pointer, since the node may outlive the table; a tap with no online board open does nothing.
void OnTap(Node* root, const std::string& path, std::function<void(OnlineTable&)> fn) {
    Node* n = root->Find(path);
    Button* b = n ? n->GetComponent<Button>() : nullptr;
    if (!b) return;
    b->AddListener([fn = std::move(fn)] {
        if (OnlineBoard* board = OnlineBoard::Current()) fn(board->Table());
    });
}
}  // namespace

void OnlineBoard::Install() {
    ShellGameServices::Use(&OnlineGameServices::Ins());
    GameBoard::MakeTable = [](GameBoard& board) -> std::unique_ptr<GameBoardTable> {
        // The router is taken once, when the board is made, while the connection check looks up
        // the network module again at each call.
        NetworkModule* net = Net();
        RPCRouter* router = net && net->Ws ? &net->Ws->Router : nullptr;
        return std::make_unique<OnlineBoard>(board, router, ShellTableScreens::Ins(), [] {
            NetworkModule* n = Net();
            return n && n->IsLogin() && n->Ws && n->Ws->IsConnected();
        });
    };
}

OnlineBoard* OnlineBoard::Current() {
    // The cast gives null for a table of another kind, which is how an offline game is told apart.
    return GameBoard::Ins ? dynamic_cast<OnlineBoard*>(GameBoard::Ins->Table()) : nullptr;
}

OnlineBoard::OnlineBoard(GameBoard& board, RPCRouter* router, TableScreens& screens, std::function<bool()> connected)
    : table_(board.gameInfo, board.deskInfo, screens), connected_(std::move(connected)) {
    if (router) table_.Attach(*router);
    else Log::Error("GameBoard: no router for the table's pushes");
    BindButtons(board.GetNode());
    table_.OnShow();
    NetworkModule::EvtConnect.Register(Listener::Of(this, &OnlineBoard::OnConnect));
}

// The event would otherwise keep calling a destroyed object; the listener is built from the same
// object and method as at registration.
OnlineBoard::~OnlineBoard() { NetworkModule::EvtConnect.Remove(Listener::Of(this, &OnlineBoard::OnConnect)); }

// Without a connection check the session counts as connected.
void OnlineBoard::OnFrame() { table_.OnFrame(!connected_ || connected_()); }

void OnlineBoard::OnConnect(const ClientEvent&, const EventArgs&) { table_.OnConnect(); }

void OnlineBoard::BindButtons(Node* root) {
    // The marker stays on the node through reuse. Without it each reuse would add another
    // listener, and one tap would act several times.
    if (!root || root->GetComponent<OnlineButtonsBound>()) return;
    root->AddComponent<OnlineButtonsBound>();
    OnTap(root, "CheatBtn", [](OnlineTable& t) { t.OnCheatClick(); });
    const char* dice[] = {"Cheat/DiceEven", "Cheat/DiceOdd", "Cheat/DiceHigh", "Cheat/DiceLow"};
    // The position in the list is the value passed on: "Cheat/DiceHigh" sends 2.
    for (int i = 0; i < 4; ++i) OnTap(root, dice[i], [i](OnlineTable& t) { t.OnCheatValueClick(i); });
    for (int i = 0; i < 6; ++i) {
        OnTap(root, "FastChat/Word" + std::to_string(i), [i](OnlineTable& t) { t.OnSendFastWord(i); });
        OnTap(root, "FastChat/Emoji" + std::to_string(i), [i](OnlineTable& t) { t.OnSendEmoji(i); });
    }
    OnTap(root, "StopRobot", [](OnlineTable& t) { t.OnStopRobotClick(); });
}

}  // namespace ludo
