/*
 * Lists the protocol's client actions and server pushes as spans over constant arrays, in the
 * order Actions.h declares them.
 */
#include "online/protocol/Actions.h"

#include <array>

namespace ludo {

std::span<const std::string_view> Actions::All() {
    // The size is written out by hand: a name too many does not compile, but a size too large
    // leaves empty views at the end, so raise it by one with each name added.
    static constexpr std::array<std::string_view, 30> all = {
        UserLogin,        UserReconnect,      UserOnline,      DeskResume,        DeskJoin,
        DeskCreate,       DeskJoinPrivate,    DeskChangeReady, DeskLeave,         DeskSendChat,
        DeskRematch,      DeskAccept,         GameDice,        GamePieceMove,     GameStopRobot,
        UserChangeCoins,  UserChangeDiamonds, UserBuyCoins,    UserRemoveAD,      UserDailyReward,
        UserRefreshSign,  UserSign,           UserRefreshLucky, UserLuckyTurnFree, UserLuckyTurn,
        UserGetUserInfo,  UserEditInfo,       UserDiceStats,   DeskDiceRecord,    UserRedeemGrant,
    };
    return all;
}

std::span<const std::string_view> Pushes::All() {
    // DeskModule and GameModule stay out, being the module part of a name and not pushes.
    static constexpr std::array<std::string_view, 18> all = {
        DeskOnPlayerJoin, DeskOnStart,       DeskOnPlayerLeave,    DeskOnPlayerDisconnect, DeskOnRematch,
        DeskOnAccept,     DeskOnDeskDelete,  DeskOnRobotStart,     DeskOnPlayerStopRobot,  DeskOnChatMsg,
        GameOnDice,       GameOnRobotDice,   GameOnMovePiece,      GameOnRobotMovePiece,   GameOnTurnStart,
        GameOnRobotTurnStart, GameOnTurnEnd, GameOnFinish,
    };
    return all;
}

}  // namespace ludo
