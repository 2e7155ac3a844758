#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/json/Json.h"
#include "game/rules/GameEnums.h"
#include "game/rules/Rules.h"
#include "online/fair/FairDice.h"
#include "server/core/ServerTexts.h"
#include "server/core/Storage.h"
#include "server/core/TimerQueue.h"

namespace ludo {

struct ServerConfig;
class Table;

// Who sits on a seat: an account, or a server robot (account 0).
struct SeatProfile {
    int64_t account = 0;
    std::string name;
    Avatar avatar = int64_t{1};
    int64_t exp = 0;
    bool vip = false;
    int64_t country = 0;
};

// What a table needs from the server around it.
class TableHost {
public:
    virtual ~TableHost() = default;
    // One text message to the account's connection; dropped when it is offline.
    virtual void SendTo(int64_t account, const std::string& text) = 0;
    virtual Storage& Store() = 0;
    virtual const ServerConfig& Config() const = 0;
    virtual const ServerTexts& Texts() const = 0;
    virtual TimerQueue& Timers() = 0;
    // The account no longer sits at this table (left, removed, or the table ended for it).
    virtual void SeatReleased(Table& table, int64_t account) = 0;
    // Nobody sits at the table any more; the server destroys it once the current event is handled.
    virtual void TableClosed(Table& table) = 0;
    virtual void BalanceChanged(int64_t account, const Balance& balance) = 0;
    virtual void ExpChanged(int64_t account, int64_t exp) = 0;
    // The secret dice seed of the next game at `table`; nothing when no secure seed can be had.
    virtual std::optional<FairDice::Seed> NewDiceSeed(const std::string& table) = 0;
};

// What "Game.Dice" gives back besides the refusal: the roller's diamonds, and the face the server drew.
struct DiceAnswer {
    int64_t diamonds = 0;
    int face = 0;
    int64_t roll = 0;
    int cheat = FairDice::NoCheat;
};

// An error key (Err::...) or nothing on success.
using TableError = std::optional<std::string_view>;

// One table: the seats, the waiting room, the authoritative game played with the shared rule
// functions, robots for empty or abandoned seats, the stake and the pot, chat, and for friend rooms
// the rematch. Seat index = player index of the game.
class Table {
public:
    enum class Phase { Waiting, Playing, Finished };

    Table(TableHost& host, std::string id, OnlineGameMode mode, int64_t bet, int capacity, double now);
    ~Table();
    Table(const Table&) = delete;
    Table& operator=(const Table&) = delete;

    const std::string& Id() const { return id_; }
    OnlineGameMode Mode() const { return mode_; }
    bool IsFriendRoom() const { return mode_ == OnlineGameMode::Friend; }
    int64_t Bet() const { return bet_; }
    Phase GetPhase() const { return phase_; }
    int Capacity() const { return capacity_; }
    int SeatCount() const { return int(seats_.size()); }
    bool IsFull() const { return SeatCount() >= capacity_; }
    int SeatOf(int64_t account) const;
    bool Closed() const { return closed_; }
    // A ranked table that takes more people.
    bool OpenForMatching() const { return !closed_ && !IsFriendRoom() && phase_ == Phase::Waiting && !IsFull(); }
    // A friend room that new players may enter by its number.
    bool OpenForJoining() const { return !closed_ && IsFriendRoom() && phase_ == Phase::Waiting && !rematch_; }
    const Rules::RulesState& Game() const { return game_; }
    int64_t GameNumber() const { return gameNumber_; }

    // Seats a person (the host first in a friend room) with the dice seed its client contributes
    // (lowercase hex, or empty); -1 when full or not waiting. Tells the others.
    int Sit(const SeatProfile& who, std::string clientSeed = {});
    // A new client seed for the seat's next game. One sent after the desk record showed the
    // commitment cannot have been known when the server's seed was chosen.
    void SetClientSeed(int64_t account, std::string clientSeed);
    // The desk record as the seat `forSeat` sees it.
    JObjectPtr DeskJson(int forSeat) const;

    TableError ChangeReady(int64_t account, bool ready);
    // Leaving: before the start the seat is removed and the others renumbered; during the game the
    // player escapes and forfeits the stake (in a friend room only after making a fair number of
    // rolls, friendForfeitRolls; before that it is refunded); after the game the seat is released.
    void Leave(int64_t account);
    // The connection of a seated account was lost (or it logged in again; then Reconnected follows).
    void Disconnected(int64_t account);
    void Reconnected(int64_t account);
    // The player's client has rebuilt the table: the robot hands the seat back.
    JObjectPtr Resume(int64_t account);

    // "Game.Dice": the server draws the face, from the cheat table `cheat` (0..3, charged) or the normal
    // die (FairDice::NoCheat); on success *answer holds the new diamond total and the face. Dice,
    // PieceMove and Resume leave their consequences (turn passing, robots, missed pushes) to Settle,
    // which the server calls once it has answered, so the answer always reaches the client before
    // what follows from it.
    TableError Dice(int64_t account, int cheat, DiceAnswer* answer);
    TableError PieceMove(int64_t account, int piece, int dice);
    void Settle();
    TableError StopRobot(int64_t account);
    // Text (type 0) is relayed cleaned of controls and direction marks; ill-formed UTF-8 is refused.
    TableError Chat(int64_t account, int type, const std::string& msg);
    // Friend rooms after a game: the host opens a new round (others are invited), guests accept it.
    TableError Rematch(int64_t account, JObjectPtr* desk);
    TableError Accept(int64_t account, JObjectPtr* desk);

    // Counts for logs and statistics.
    int HumanCount() const;
    // The next or current game's dice: the commitment (shown from the moment the round opens), the
    // client seeds by seat and every roll so far.
    const std::string& DiceCommit() const { return diceCommit_; }
    std::span<const std::string> ClientSeeds() const { return clientSeeds_; }
    std::span<const DiceRollRow> Rolls() const { return rolls_; }

private:
    struct Seat {
        SeatProfile who;
        bool connected = true;
        bool ready = false;
        bool robotPlaying = false;  // a robot plays for the person (time-out or lost connection)
        bool left = false;          // escaped during the game
        bool accepted = false;      // accepted the host's rematch
        bool paid = false;          // the stake was taken at the start
        int captures = 0;
        int cheatTimes = 0;
        int rolls = 0;              // rolls the person made in this game (a robot's do not count)
        int chatAllowance = 0;
        double lastChat = 0;
        double joinedAt = 0;
        std::string clientSeed;
        bool IsRobot() const { return who.account == 0; }
        bool RobotControlled() const { return IsRobot() || robotPlaying; }
    };

    double Now() const;
    void Broadcast(const std::string& text, int exceptSeat = -1);
    void PushAll(std::string_view action, JObjectPtr param, int exceptSeat = -1);
    JObjectPtr PlayerJson(int seat) const;
    int ServerStateOf(int seat) const;
    void RemoveWaitingSeat(int seat, bool disconnected);
    void ArmWaitTimers();
    void FillWithRobots();
    void TryStart();
    bool CanStart() const;
    void StartGame();
    void BeginTurn(int player);
    // The next face for the seat from the table in force, recorded; *roll gets its number.
    int DrawFace(int seat, int cheat, int64_t* roll);
    JObjectPtr RollParam(const DiceRollRow& roll) const;
    // Picks the secret seed of the next game; its commitment goes out with every desk record.
    void PrepareDice();
    void AddDiceStart(JObject& to) const;
    JObjectPtr RevealParam() const;
    void AfterRoll(const Rules::RollOutcome& roll);
    void AfterMove(const Rules::MoveResult& move);
    void PassTurn();
    void ArmTurnTimer();
    void TurnTimedOut();
    void TakeOver(int seat);
    void ScheduleRobot();
    void RobotAct();
    void HandBack(int seat);
    void Finish(int winner);
    bool CheckLastStanding();
    void RefundLeaver(int seat);
    void CloseTable(bool tellSeats);
    int ActivePlayers() const;

    TableHost& host_;
    std::string id_;
    OnlineGameMode mode_;
    int64_t bet_;
    int capacity_;
    Phase phase_ = Phase::Waiting;
    bool closed_ = false;
    bool rematch_ = false;  // a friend room's rematch round is gathering
    double createdAt_;
    std::vector<Seat> seats_;
    Rules::RulesState game_{};
    int64_t gameNumber_ = 0;
    int64_t pot_ = 0;
    double turnStartedAt_ = 0;
    bool turnOpen_ = false;  // the current player may act (its turn was announced)
    std::optional<Rules::RollOutcome> pendingAfterRoll_;
    std::optional<Rules::MoveResult> pendingAfterMove_;
    int pendingLeftReplay_ = -1;
    // The next or current game's dice: the seed is chosen when the round opens, before any client seed
    // that follows the commitment; the drawer holds it while the game runs.
    std::optional<FairDice::Seed> nextSeed_;
    std::unique_ptr<FairDice::Drawer> drawer_;
    std::string diceCommit_, diceSeed_;
    std::vector<std::string> clientSeeds_;
    std::vector<DiceRollRow> rolls_;
    TimerSlot waitTimer_;    // robot fill of a ranked table
    TimerSlot readyTimer_;   // removal of seated people who never get ready
    TimerSlot turnTimer_;    // the current human's turn time
    TimerSlot robotTimer_;   // a robot's next roll or move
    TimerSlot idleTimer_;    // friend rooms that never start, finished rooms waiting for a rematch
};

}  // namespace ludo
