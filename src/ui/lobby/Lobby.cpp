/*
 * Takes the player from a chosen stake or room number to an open board. Each flow makes a client
 * seed, sends it with its request and, on success, lets EnterTable turn the answer into a game
 * record. It then stores the colour and stake, opens the board and sends ready, or leaves that to
 * the host's start button. A failed request or an unusable desk ends the flow before anything is
 * stored or opened.
 */
#include "ui/lobby/Lobby.h"

#include <exception>

#include "foundation/log/Log.h"
#include "game/LudoPlayer.h"
#include "game/records/DeskInfo.h"
#include "online/fair/FairDice.h"
#include "online/protocol/Actions.h"
#include "online/session/NetworkModule.h"

namespace ludo {

namespace {
// Adds to the object passed in and returns that same object; an empty seed leaves the key out
// altogether.
JObjectPtr WithSeed(JObjectPtr p, const std::string& seed) {
    if (!seed.empty()) p->Add("clientSeed", seed);
    return p;
}
}  // namespace

GameInfoPtr Lobby::EnterTable(const GameResp& resp, GameMode mode, int myColor, int stake, const std::string& clientSeed,
                              DeskInfoPtr* deskOut) {
    DeskInfoPtr desk;
    try {
        // An answer without an object and a desk that fails to parse both end in the catch below,
        // so callers see null and no exception.
        JObjectPtr obj = resp.Ret ? resp.Ret->GetObject() : nullptr;
        if (!obj) throw std::runtime_error("the answer is no desk");
        desk = std::make_shared<DeskInfo>(obj);
    } catch (const std::exception& e) {
        Log::Error(std::string("进入牌桌失败: ") + e.what());
        return nullptr;
    }
    // Must pass before myPlayer is used below.
    if (Result<> seats = CheckSeats(*desk); !seats) {
        Log::Error("进入牌桌失败: " + seats.Error());
        return nullptr;
    }
    const int seat = desk->myPlayer->Index;
    GameInfoPtr info = mode == GameMode::OnlinePvp ? GameInfo::LoadOnline(seat, myColor, stake) : GameInfo::LoadFriend(seat, myColor, stake);
    info->DeskInfo = desk;
    info->ClientSeed = clientSeed;
    for (const DeskPlayerInfoPtr& p : desk->players) {
        info->DeskPlayers.push_back(p);
        // The own seat takes the chosen colour, the others their index brought into 0 to 3. Adding
        // 4 covers negative indexes, since % keeps the sign: 5 gives 1, and -1 gives 3.
        const int color = p->Index == seat ? myColor : ((p->Index % 4) + 4) % 4;
        info->Players.push_back(std::make_shared<LudoPlayer>(p->Index, color, false, GameState::NotStart));
    }
    if (deskOut) *deskOut = desk;
    return info;
}

void Lobby::SendReady(const std::string& clientSeed) {
    JObjectPtr p = JObject::New();
    p->Add("ready", true);
    GameServices::Current().Req(Actions::DeskChangeReady, WithSeed(p, clientSeed), true, nullptr, false);
}

void Lobby::OnRankedChosen(int count, int colorIndex, int stake, bool canPay) {
    screens_.Event("联机_入口");
    const int mode = count == 4 ? static_cast<int>(OnlineGameMode::Rank4) : static_cast<int>(OnlineGameMode::Rank2);
    // Stored before the canPay test, so the choice of mode is kept even when no table is joined.
    screens_.StoreOnlineGameMode(mode);
    if (!canPay) return;
    // The lambda keeps a copy, so the join, the game record and the ready all carry the same seed.
    const std::string seed = FairDice::NewClientSeed();
    JObjectPtr p = JObject::New();
    p->Add("mode", mode);
    p->Add("bet", stake);
    GameServices::Current().Req(Actions::DeskJoin, WithSeed(p, seed), true, [this, colorIndex, stake, seed](const GameResp& r) {
        if (!r.Success) return;
        DeskInfoPtr desk;
        GameInfoPtr info = EnterTable(r, GameMode::OnlinePvp, colorIndex, stake, seed, &desk);
        if (!info) return;
        NetworkModule::StoreTableChoice(colorIndex, stake);
        screens_.OpenBoard(info, desk);
        SendReady(seed);
    }, false);
}

void Lobby::OnFriendChosen(bool create, int stake) {
    if (create) CreateRoom(stake);
}

void Lobby::CreateRoom(int stake) {
    screens_.Event("好友_入口");
    const std::string seed = FairDice::NewClientSeed();
    JObjectPtr p = JObject::New();
    p->Add("bet", stake);
    GameServices::Current().Req(Actions::DeskCreate, WithSeed(p, seed), true, [this, stake, seed](const GameResp& r) {
        if (!r.Success) return;
        screens_.Event("好友_创建房间");
        DeskInfoPtr desk;
        GameInfoPtr info = EnterTable(r, GameMode::OnlineFriend, 0, stake, seed, &desk);
        if (!info) return;
        NetworkModule::StoreTableChoice(0, stake);
        screens_.OpenBoard(info, desk);
        // The host's ready waits for the dialog's callback, unlike in the two join flows, which
        // send it at once.
        screens_.ShowRoomNumber(desk, [this, seed] { SendReady(seed); });
    }, false);
}

void Lobby::JoinRoom(const std::string& number) {
    screens_.Event("好友_入口");
    const std::string seed = FairDice::NewClientSeed();
    JObjectPtr p = JObject::New();
    p->Add("id", number);
    GameServices::Current().Req(Actions::DeskJoinPrivate, WithSeed(p, seed), true, [this, seed](const GameResp& r) {
        if (!r.Success) {
            // A missing Extra gives an empty action. Only the two actions below lead to a screen;
            // other failures end here silently.
            const std::string action = r.Extra ? (*r.Extra)["action"]->OptString("") : std::string();
            if (action == "joinDeskNull") screens_.NoSuchRoom();
            else if (action == "joinCoinPoor") screens_.CoinsShort();
            return;
        }
        screens_.Event("好友_加入房间");
        DeskInfoPtr desk;
        // The room's stake is the desk's; every seat, the own one too, takes its seat's colour.
        GameInfoPtr info = EnterTable(r, GameMode::OnlineFriend, 0, 0, seed, &desk);
        if (!info) return;
        const int bet = desk->bet;
        info->MyBet = bet;
        // EnterTable was given colour 0 and stake 0 because the desk was not known yet, so both
        // are put right before the board opens. A player in seat 2 changes from colour 0 to 2.
        for (auto& pl : info->Players) pl->ColorIndex = ((pl->MyIndex % 4) + 4) % 4;
        info->MyColorIndex = ((info->MyIndex % 4) + 4) % 4;
        NetworkModule::StoreTableChoice(info->MyColorIndex, bet);
        screens_.OpenBoard(info, desk);
        screens_.ShowWaitForHost();
        SendReady(seed);
    }, false);
}

}  // namespace ludo
