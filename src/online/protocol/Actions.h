#pragma once
#include <span>
#include <string_view>

// The vocabulary of the game-server protocol, shared by the client and the reference server so the
// two cannot drift apart: message kinds, envelope keys, client actions and server pushes.
namespace ludo {

// Values of the envelope member "T".
namespace MsgKind {
inline constexpr std::string_view Req = "Req";
inline constexpr std::string_view Push = "Push";
inline constexpr std::string_view Resp = "Resp";
inline constexpr std::string_view Ping = "Ping";
inline constexpr std::string_view Pong = "Pong";
inline constexpr std::string_view Kill = "Kill";
}  // namespace MsgKind

// Envelope member names.
namespace MsgKey {
inline constexpr std::string_view Kind = "T";
// Requests, pushes and responses are written with it; pings, pongs and kills are not. A response
// has no "A", so this number is its only link to a request.
inline constexpr std::string_view ID = "ID";
inline constexpr std::string_view Action = "A";
// One key with several uses: the parameters of a request or push, the result in a response, and
// the clock value that a ping carries and its pong returns.
inline constexpr std::string_view Param = "P";
inline constexpr std::string_view Error = "E";
inline constexpr std::string_view Extra = "EX";
// Among the builders in Envelope.cpp only Kill writes this member, and it is all a kill message
// holds besides "T".
inline constexpr std::string_view Reason = "R";
}  // namespace MsgKey

// Requests the client sends (always as "Req").
namespace Actions {
inline constexpr std::string_view UserLogin = "User.Login";
inline constexpr std::string_view UserReconnect = "User.Reconnect";
inline constexpr std::string_view UserOnline = "User.Online";
inline constexpr std::string_view DeskResume = "Desk.Resume";
inline constexpr std::string_view DeskJoin = "Desk.Join";
inline constexpr std::string_view DeskCreate = "Desk.Create";
inline constexpr std::string_view DeskJoinPrivate = "Desk.JoinPrivate";
inline constexpr std::string_view DeskChangeReady = "Desk.ChangeReady";
inline constexpr std::string_view DeskLeave = "Desk.Leave";
inline constexpr std::string_view DeskSendChat = "Desk.SendChat";
inline constexpr std::string_view DeskRematch = "Desk.Rematch";
inline constexpr std::string_view DeskAccept = "Desk.Accept";
inline constexpr std::string_view GameDice = "Game.Dice";
inline constexpr std::string_view GamePieceMove = "Game.PieceMove";
inline constexpr std::string_view GameStopRobot = "Game.StopRobot";
inline constexpr std::string_view UserChangeCoins = "User.ChangeCoins";
inline constexpr std::string_view UserChangeDiamonds = "User.ChangeDiamonds";
inline constexpr std::string_view UserBuyCoins = "User.BuyCoins";
inline constexpr std::string_view UserRemoveAD = "User.RemoveAD";
inline constexpr std::string_view UserDailyReward = "User.DailyReward";
inline constexpr std::string_view UserRefreshSign = "User.RefreshSign";
inline constexpr std::string_view UserSign = "User.Sign";
inline constexpr std::string_view UserRefreshLucky = "User.RefreshLucky";
inline constexpr std::string_view UserLuckyTurnFree = "User.LuckyTurnFree";
inline constexpr std::string_view UserLuckyTurn = "User.LuckyTurn";
inline constexpr std::string_view UserGetUserInfo = "User.GetUserInfo";
inline constexpr std::string_view UserEditInfo = "User.EditInfo";
// Beyond the catalogue: the player's own dice at finished online tables, and the dice record of a
// finished game ("game" number), for checking it.
inline constexpr std::string_view UserDiceStats = "User.DiceStats";
inline constexpr std::string_view DeskDiceRecord = "Desk.DiceRecord";
// Beyond the catalogue: credits a reward grant the service platform signed ("grant" object).
inline constexpr std::string_view UserRedeemGrant = "User.RedeemGrant";

// Every client action above, in catalogue order.
std::span<const std::string_view> All();
}  // namespace Actions

// Pushes the server sends and the client handles, by handler module.
namespace Pushes {
// The text before the dot in each push name below: "Desk.OnStart" falls under "Desk". The two
// module names are not pushes themselves and stay out of All().
inline constexpr std::string_view DeskModule = "Desk";
inline constexpr std::string_view GameModule = "Game";

inline constexpr std::string_view DeskOnPlayerJoin = "Desk.OnPlayerJoin";
inline constexpr std::string_view DeskOnStart = "Desk.OnStart";
inline constexpr std::string_view DeskOnPlayerLeave = "Desk.OnPlayerLeave";
inline constexpr std::string_view DeskOnPlayerDisconnect = "Desk.OnPlayerDisconnect";
inline constexpr std::string_view DeskOnRematch = "Desk.OnRematch";
inline constexpr std::string_view DeskOnAccept = "Desk.OnAccept";
inline constexpr std::string_view DeskOnDeskDelete = "Desk.OnDeskDelete";
inline constexpr std::string_view DeskOnRobotStart = "Desk.OnRobotStart";
inline constexpr std::string_view DeskOnPlayerStopRobot = "Desk.OnPlayerStopRobot";
inline constexpr std::string_view DeskOnChatMsg = "Desk.OnChatMsg";
inline constexpr std::string_view GameOnDice = "Game.OnDice";
// The robot variants are names of their own, so a match on "Game.OnDice" does not cover them.
inline constexpr std::string_view GameOnRobotDice = "Game.OnRobotDice";
inline constexpr std::string_view GameOnMovePiece = "Game.OnMovePiece";
inline constexpr std::string_view GameOnRobotMovePiece = "Game.OnRobotMovePiece";
inline constexpr std::string_view GameOnTurnStart = "Game.OnTurnStart";
inline constexpr std::string_view GameOnRobotTurnStart = "Game.OnRobotTurnStart";
inline constexpr std::string_view GameOnTurnEnd = "Game.OnTurnEnd";
inline constexpr std::string_view GameOnFinish = "Game.OnFinish";

// Every push above, in catalogue order.
std::span<const std::string_view> All();
}  // namespace Pushes

}  // namespace ludo
