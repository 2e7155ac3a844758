/*
 * Runs one game table from the waiting room through play to its close. The phase decides which
 * calls do anything: players sit and get ready while waiting, stakes are taken and a dice seed is
 * fixed at the start, and turns then alternate between player requests, timers and robot steps
 * until Finish pays out. Requests that change the board push the news to the other seats but park
 * what follows, so the caller must run Settle after Dice, PieceMove and Resume for play to go on.
 * Seat indexes double as player indexes in the rules state, which is why a player who leaves
 * during play keeps the seat entry until the game ends. Removing a seat or finishing a game can
 * close the table and empty the seat list, so code after such a step has to check for that.
 */
#include "server/core/Table.h"

#include <algorithm>
#include <charconv>

#include "foundation/log/Log.h"
#include "foundation/text/PlayerText.h"
#include "foundation/time/TimeSource.h"
#include "game/rules/ComputerPlayer.h"
#include "online/protocol/Actions.h"
#include "server/core/ServerConfig.h"
#include "server/core/Wire.h"

namespace ludo {
namespace {

// Keeps the variant's type on the wire: a numeric avatar goes out as a JSON number, a textual one
// as a string.
JTokenPtr AvatarJson(const Avatar& a) {
    if (auto* i = std::get_if<int64_t>(&a)) return JToken::Create(*i);
    return JToken::Create(std::get<std::string>(a));
}

JObjectPtr IndexParam(int index) {
    JObjectPtr p = JObject::New();
    p->Add("index", index);
    return p;
}

// The whole text must be one number within 0..count-1. With count 5, "3" passes, while "5", "-1",
// "3x", " 3" and an empty text fail: from_chars skips no leading spaces, and the end pointer check
// catches trailing characters.
bool ParseIndex(const std::string& msg, int count) {
    int v = -1;
    auto [p, ec] = std::from_chars(msg.data(), msg.data() + msg.size(), v);
    return ec == std::errc() && p == msg.data() + msg.size() && v >= 0 && v < count;
}

const char* PhaseName(Table::Phase p) {
    switch (p) {
        case Table::Phase::Waiting: return "waiting";
        case Table::Phase::Playing: return "playing";
        case Table::Phase::Finished: return "finished";
    }
    return "?";
}

}  // namespace

Table::Table(TableHost& host, std::string id, OnlineGameMode mode, int64_t bet, int capacity, double now)
    : host_(host),
      id_(std::move(id)),
      mode_(mode),
      bet_(bet),
      capacity_(capacity),
      createdAt_(now),
      waitTimer_(host.Timers()),
      readyTimer_(host.Timers()),
      turnTimer_(host.Timers()),
      robotTimer_(host.Timers()),
      idleTimer_(host.Timers()) {
    // Friend rooms have no robot or ready timers, so this idle limit is what ends a room that does
    // not get started.
    if (IsFriendRoom()) idleTimer_.Set(now + host_.Config().friendRoomIdle, [this] { CloseTable(true); });
    // The seed is fetched before anyone sits, so the commitment can already be shown in the
    // waiting room, ahead of the client seeds.
    PrepareDice();
}

Table::~Table() = default;

double Table::Now() const { return TimeSources::Clock().Now(); }

// Finds the seat an account may act from, or -1. Robot seats cannot be found through a zero or
// negative account, and a seat marked left no longer counts, so someone who left during play
// cannot act again although the entry is still there.
int Table::SeatOf(int64_t account) const {
    if (account <= 0) return -1;
    for (size_t i = 0; i < seats_.size(); ++i)
        if (seats_[i].who.account == account && !seats_[i].left) return int(i);
    return -1;
}

// Seats a robot is playing for a person still count here, and so do disconnected ones; real robots
// and people who left do not.
int Table::HumanCount() const {
    int n = 0;
    for (const auto& s : seats_)
        if (!s.IsRobot() && !s.left) ++n;
    return n;
}

// Counts from the rules state rather than the seats, so robots still in the game are included,
// unlike in HumanCount.
int Table::ActivePlayers() const {
    int n = 0;
    for (int i = 0; i < game_.PlayerCount; ++i)
        if (!game_.Players[size_t(i)].IsRemoved) ++n;
    return n;
}

// exceptSeat is a seat index, not an account; a value that matches no seat, such as -1, excludes
// nobody. A disconnected player misses the text and catches up through the desk that Resume
// returns.
void Table::Broadcast(const std::string& text, int exceptSeat) {
    for (size_t i = 0; i < seats_.size(); ++i) {
        const Seat& s = seats_[i];
        if (int(i) == exceptSeat || s.IsRobot() || s.left || !s.connected) continue;
        host_.SendTo(s.who.account, text);
    }
}

void Table::PushAll(std::string_view action, JObjectPtr param, int exceptSeat) {
    Broadcast(Wire::Push(action, param), exceptSeat);
}

// Tells clients what the seat is expected to do: 2 means roll, 3 means move a piece, and 1 means
// nothing, which covers seats that are not on turn and tables that are not playing.
int Table::ServerStateOf(int seat) const {
    if (phase_ != Phase::Playing || seat != game_.CurPlayerIndex) return 1;
    GameState st = game_.Players[size_t(seat)].State;
    if (st == GameState::Start) return 2;
    if (st == GameState::MyTurn) return 3;
    return 1;
}

JObjectPtr Table::PlayerJson(int seat) const {
    const Seat& s = seats_[size_t(seat)];
    JObjectPtr p = JObject::New();
    // Robots get negative ids so that no two seats share one and none is taken for an account.
    p->Add("id", s.IsRobot() ? int64_t(-1 - seat) : s.who.account);
    p->Add("name", s.who.name);
    p->Add("avatar", AvatarJson(s.who.avatar));
    p->Add("exp", s.who.exp);
    p->Add("country", s.who.country);
    p->Add("vip", s.who.vip);
    p->Add("index", seat);
    // A robot seat counts as online. A person's seat under robot control reports robot as true,
    // while this field still follows the connection.
    p->Add("online", s.IsRobot() || (s.connected && !s.left));
    p->Add("robot", s.RobotControlled());
    bool current = phase_ == Phase::Playing && seat == game_.CurPlayerIndex;
    // Whole seconds since the turn began, cut to the turn length: 7.9 s gives 7, and a turn that
    // has overrun reports the full limit instead of more.
    int used = current ? int(Now() - turnStartedAt_) : 0;
    p->Add("stepUsed", std::clamp(used, 0, host_.Config().turnSeconds));
    p->Add("state", ServerStateOf(seat));
    const auto& gp = game_.Players[size_t(seat)];
    // A face is shown while it still waits to be moved; before the roll, or for other seats, the
    // field is 0.
    p->Add("nowDice", current && gp.State == GameState::MyTurn ? gp.CurDice : 0);
    return p;
}

// Builds the full picture a client needs to draw the table. A forSeat outside the seat range
// leaves out myPlayer and changes nothing else.
JObjectPtr Table::DeskJson(int forSeat) const {
    JObjectPtr d = JObject::New();
    d->Add("id", id_);
    GameState st = phase_ == Phase::Waiting   ? GameState::NotStart
                   : phase_ == Phase::Playing ? GameState::Start
                                              : GameState::End;
    d->Add("state", int32_t(st));
    d->Add("mode", int32_t(mode_));
    // While waiting, the commitment is sent from here; during play AddDiceStart supplies the same
    // key together with the game number and client seeds.
    if (phase_ == Phase::Waiting && !diceCommit_.empty()) d->Add("diceCommit", diceCommit_);
    if (forSeat >= 0 && forSeat < SeatCount()) d->Add("myPlayer", JTokenPtr(PlayerJson(forSeat)));
    JArrayPtr players = JArray::New();
    for (int i = 0; i < SeatCount(); ++i) players->Add(JTokenPtr(PlayerJson(i)));
    d->Add("players", JTokenPtr(players));
    d->Add("result", int32_t(phase_ == Phase::Finished ? GameResult::Mate : GameResult::None));
    d->Add("bet", bet_);
    if (phase_ == Phase::Playing) {
        AddDiceStart(*d);
        // One flat list in seat order: the pieces of player 0, then those of player 1, and so on,
        // so a reader has to split it by the number of pieces per player.
        JArrayPtr steps = JArray::New();
        for (int p = 0; p < game_.PlayerCount; ++p)
            for (const auto& piece : game_.Players[size_t(p)].Pieces) steps->Add(int32_t(piece.Step));
        d->Add("moveList", JTokenPtr(steps));
    }
    d->Add("nowIndex", phase_ == Phase::Playing ? game_.CurPlayerIndex : 0);
    return d;
}

// ---- Waiting room ------------------------------------------------------------------------------

int Table::Sit(const SeatProfile& who, std::string clientSeed) {
    // Returns -1 without changing anything if the table is closed, started or full, or if the
    // account already sits here. Otherwise the result is the new seat's index, which shifts down
    // when an earlier seat is removed.
    if (closed_ || phase_ != Phase::Waiting || IsFull() || SeatOf(who.account) >= 0) return -1;
    Seat s;
    s.who = who;
    s.clientSeed = std::move(clientSeed);
    // The ready timeout for this seat is measured from here.
    s.joinedAt = Now();
    s.chatAllowance = host_.Config().chatBurst;
    seats_.push_back(std::move(s));
    int index = SeatCount() - 1;
    JObjectPtr p = JObject::New();
    p->Add("player", JTokenPtr(PlayerJson(index)));
    // The newcomer is left out of the push; the caller has its index from the return value.
    PushAll(Pushes::DeskOnPlayerJoin, p, index);
    ArmWaitTimers();
    return index;
}

void Table::SetClientSeed(int64_t account, std::string clientSeed) {
    int seat = SeatOf(account);
    // Seeds may change up to the start. StartGame copies them into clientSeeds_, and a change
    // during play is ignored so that seat data does not drift from the published list.
    if (seat >= 0 && phase_ != Phase::Playing) seats_[size_t(seat)].clientSeed = std::move(clientSeed);
}

// Arms whichever of the two ranked-table timers is not running yet. The robot wait counts from the
// table's creation, so later arrivals do not prolong it. The ready timer aims at the
// longest-waiting person who is not ready: with a timeout of 20 and joins at 10 and 14, it fires
// at 30, frees the first seat, and is then armed for 34.
void Table::ArmWaitTimers() {
    if (IsFriendRoom()) return;
    if (!waitTimer_.Armed() && HumanCount() > 0)
        waitTimer_.Set(createdAt_ + host_.Config().robotWait, [this] { FillWithRobots(); });
    if (!readyTimer_.Armed()) {
        double earliest = -1;
        for (const auto& s : seats_)
            if (!s.IsRobot() && !s.ready && (earliest < 0 || s.joinedAt < earliest)) earliest = s.joinedAt;
        if (earliest >= 0) {
            readyTimer_.Set(earliest + host_.Config().readyTimeout, [this] {
                double now = Now();
                // Goes from the back because removal shifts later seats down. RemoveWaitingSeat
                // can also close the table and clear seats_, hence the closed_ test in the loop
                // condition.
                for (int i = SeatCount() - 1; i >= 0 && !closed_; --i) {
                    Seat& s = seats_[size_t(i)];
                    if (s.IsRobot() || s.ready || now - s.joinedAt < host_.Config().readyTimeout) continue;
                    // The client never confirmed: send it back to the menu and free the seat.
                    host_.SendTo(s.who.account, Wire::Push(Pushes::DeskOnDeskDelete, nullptr));
                    RemoveWaitingSeat(i, false);
                }
                // A removal may have refilled the table with robots and started the game, in which
                // case the waiting timers must stay off.
                if (!closed_ && phase_ == Phase::Waiting) ArmWaitTimers();
            });
        }
    }
}

// Tops the table up with robots that are ready from the outset, then tries to start. The start
// still waits if a seated person has not confirmed; their ChangeReady tries again later.
void Table::FillWithRobots() {
    if (closed_ || phase_ != Phase::Waiting || IsFriendRoom() || HumanCount() == 0) return;
    while (!IsFull()) {
        RobotProfile r = host_.Texts().NewRobot(TimeSources::Random());
        Seat s;
        s.who.name = r.name;
        s.who.avatar = r.avatar;
        s.who.country = r.country;
        s.who.exp = r.exp;
        s.ready = true;
        s.joinedAt = Now();
        seats_.push_back(std::move(s));
        JObjectPtr p = JObject::New();
        p->Add("player", JTokenPtr(PlayerJson(SeatCount() - 1)));
        PushAll(Pushes::DeskOnPlayerJoin, p);
    }
    TryStart();
}

// Needs a full table, a ready flag from each person, and at least one person, so robots do not
// play among themselves.
bool Table::CanStart() const {
    if (closed_ || phase_ != Phase::Waiting || !IsFull()) return false;
    for (const auto& s : seats_)
        if (!s.IsRobot() && !s.ready) return false;
    return HumanCount() > 0;
}

// Friend rooms are left out because they start through seat 0 in ChangeReady.
void Table::TryStart() {
    if (!IsFriendRoom() && CanStart()) StartGame();
}

// Erasing moves later seats down: if seat 1 of four goes, seats 2 and 3 become 1 and 2. Use it
// while waiting only, since during play the indexes must match the rules state. It may close the
// table, or refill and start it, so callers cannot rely on earlier indexes, references or the
// phase afterwards.
void Table::RemoveWaitingSeat(int seat, bool disconnected) {
    // Copied first, because the seat's data is gone after the erase but the host still has to be
    // told whose seat was freed.
    int64_t account = seats_[size_t(seat)].who.account;
    seats_.erase(seats_.begin() + seat);
    // The clients drop the seat and renumber the rest the same way.
    if (disconnected) {
        PushAll(Pushes::DeskOnPlayerDisconnect, IndexParam(seat));
    } else {
        JObjectPtr p = IndexParam(seat);
        p->Add("leave", true);
        PushAll(Pushes::DeskOnPlayerLeave, p);
    }
    if (account > 0) host_.SeatReleased(*this, account);
    // With no person left there is nobody to notify, so the table closes silently.
    if (HumanCount() == 0) {
        CloseTable(false);
        return;
    }
    // A ranked table whose wait is over refills at once.
    if (!IsFriendRoom() && !waitTimer_.Armed() && SeatCount() > 0 && Now() >= createdAt_ + host_.Config().robotWait)
        FillWithRobots();
}

TableError Table::ChangeReady(int64_t account, bool ready) {
    int seat = SeatOf(account);
    if (seat < 0) return Err::NotAtTable;
    if (phase_ != Phase::Waiting) return std::nullopt;  // a late confirmation of a started table
    // The flag can also be withdrawn with false while the table is still waiting.
    seats_[size_t(seat)].ready = ready;
    if (!IsFriendRoom()) {
        TryStart();
        return std::nullopt;
    }
    // In a friend room a guest's flag is merely recorded. Seat 0 turning ready is the signal to
    // start.
    if (seat != 0 || !ready) return std::nullopt;
    // The host starts the room. In a rematch round only those who accepted play.
    if (rematch_) {
        // Walks from the back so that indexes not yet visited stay valid, and stops before seat 0,
        // the host's own.
        for (int i = SeatCount() - 1; i > 0; --i) {
            if (seats_[size_t(i)].accepted) continue;
            RemoveWaitingSeat(i, false);
            if (closed_) return std::nullopt;
        }
    }
    if (SeatCount() < 2) return Err::NeedPlayers;
    StartGame();
    return std::nullopt;
}

// ---- The game ----------------------------------------------------------------------------------

void Table::StartGame() {
    // Board, seed and stakes are obtained in that order, and the table's own game state is
    // replaced after the stakes are taken. A failure before that point therefore costs nobody
    // coins and leaves no half-started game behind.
    int first = TimeSources::Random().Range(0, SeatCount());
    auto fresh = Rules::NewGame(SeatCount(), first, 0);
    if (!fresh) {
        Log::Error("table " + id_ + " cannot start with " + std::to_string(SeatCount()) + " seats");
        CloseTable(true);
        return;
    }
    // A table that cannot have fair dice does not start, and takes nobody's stake.
    if (!nextSeed_) PrepareDice();
    if (!nextSeed_) {
        Log::Error("table " + id_ + " has no dice seed");
        CloseTable(true);
        return;
    }
    std::vector<std::string> clientSeeds;
    // Robots contribute an empty entry instead of being skipped, so position i in the list stays
    // seat i.
    for (const auto& s : seats_) clientSeeds.push_back(s.IsRobot() ? std::string() : s.clientSeed);
    std::vector<int64_t> payers;
    for (const auto& s : seats_)
        if (!s.IsRobot()) payers.push_back(s.who.account);
    int64_t poor = 0;
    // One store call takes the stakes of the people at the table. A result of 0 means the game was
    // not opened; poor then names the account that could not pay, or stays 0 for other failures.
    int64_t number = host_.Store().StartGame(int(mode_), bet_, SeatCount(), payers, &poor);
    if (number == 0) {
        if (poor > 0) {
            // Someone spent the coins meanwhile: that seat goes, the others keep waiting.
            int seat = SeatOf(poor);
            host_.SendTo(poor, Wire::Push(Pushes::DeskOnDeskDelete, nullptr));
            if (seat >= 0) RemoveWaitingSeat(seat, false);
            return;
        }
        Log::Error("table " + id_ + " could not take the stakes");
        CloseTable(true);
        return;
    }
    gameNumber_ = number;
    // Robot seats add to the pot although they pay nothing: four seats at a bet of 100 make 400
    // even if just two are people.
    pot_ = bet_ * SeatCount();
    // Resets the per-game counters, since friend seats carry over into a rematch. The paid flag
    // later decides who gets an outcome in Finish and who can be refunded.
    for (auto& s : seats_) {
        s.paid = !s.IsRobot();
        s.captures = 0;
        s.cheatTimes = 0;
        s.rolls = 0;
        s.robotPlaying = false;
        s.left = false;
        // The store has just taken the stake, so the balance is read back and the new figures are
        // passed on.
        if (s.paid)
            if (auto a = host_.Store().Load(s.who.account)) host_.BalanceChanged(s.who.account, {a->coin, a->diamond});
    }
    clientSeeds_ = std::move(clientSeeds);
    // The hex copy is kept for the reveal at the end, while nextSeed_ is emptied so that a seed
    // serves a single game and the next one needs a fresh PrepareDice.
    diceSeed_ = FairDice::Hex(*nextSeed_);
    drawer_ = std::make_unique<FairDice::Drawer>(*nextSeed_, id_, clientSeeds_);
    nextSeed_.reset();
    // Must be empty before the first draw, because roll numbers are derived from its size.
    rolls_.clear();
    game_ = *fresh;
    Rules::StartGame(game_, first);
    phase_ = Phase::Playing;
    rematch_ = false;
    waitTimer_.Cancel();
    readyTimer_.Cancel();
    idleTimer_.Cancel();
    Log::Info("table started id=" + id_ + " game=" + std::to_string(gameNumber_) + " mode=" +
              std::to_string(int(mode_)) + " bet=" + std::to_string(bet_) + " seats=" + std::to_string(SeatCount()) +
              " people=" + std::to_string(HumanCount()));
    JObjectPtr start = IndexParam(first);
    AddDiceStart(*start);
    // Sent ahead of BeginTurn, so clients know the game and its dice data before the first turn
    // push arrives.
    PushAll(Pushes::DeskOnStart, start);
    BeginTurn(first);
}

// ---- Dice --------------------------------------------------------------------------------------

void Table::PrepareDice() {
    // Fetches the seed for the next game and publishes just its commitment. On failure the table
    // lives on without one; StartGame tries again and refuses to start if that fails too.
    nextSeed_ = host_.NewDiceSeed(id_);
    diceCommit_ = nextSeed_ ? FairDice::Commit(*nextSeed_) : std::string();
    if (!nextSeed_) Log::Error("table " + id_ + ": no dice seed yet");
}

void Table::AddDiceStart(JObject& to) const {
    to.Add("game", gameNumber_);
    to.Add("diceCommit", diceCommit_);
    JArrayPtr seeds = JArray::New();
    for (const auto& s : clientSeeds_) seeds->Add(s);
    to.Add("clientSeeds", JTokenPtr(seeds));
}

// Draws and records one face. Numbers start at 1 and have no gaps: with five rolls recorded, the
// next is number 6. The cheat value picks the set of faces the drawer chooses from, and it is
// stored with the roll so that the record shows how the face came about.
int Table::DrawFace(int seat, int cheat, int64_t* roll) {
    int64_t number = int64_t(rolls_.size()) + 1;
    int face = drawer_ ? drawer_->Face(number, FairDice::Faces(cheat)) : 0;
    rolls_.push_back({number, seat, seats_[size_t(seat)].who.account, cheat, face});
    if (roll) *roll = number;
    return face;
}

JObjectPtr Table::RollParam(const DiceRollRow& roll) const {
    JObjectPtr p = JObject::New();
    p->Add("dice", roll.face);
    p->Add("roll", roll.roll);
    p->Add("index", roll.seat);
    // The key is present for cheat rolls alone; its absence means an ordinary roll.
    if (roll.cheat != FairDice::NoCheat) p->Add("cheat", roll.cheat);
    return p;
}

// Returns null once the drawer is gone, so Finish has to call it before resetting the drawer.
// Calling it while rolls are still to come would give away later faces.
JObjectPtr Table::RevealParam() const {
    if (!drawer_) return nullptr;
    JObjectPtr p = JObject::New();
    p->Add("game", gameNumber_);
    p->Add("diceSeed", diceSeed_);
    return p;
}

// Opens a turn for the given seat and restarts its clock, also when the same player earns another
// turn. One of two timers then drives it: the robot timer for seats under robot control, the turn
// timer for people.
void Table::BeginTurn(int player) {
    if (phase_ != Phase::Playing) return;
    if (player < 0 || player >= SeatCount()) {
        Log::Error("table " + id_ + ": turn for a seat it does not have: " + std::to_string(player));
        // An index without a seat means the turn order is broken, so the game ends without a
        // winner instead of reading outside seats_.
        Finish(-1);
        return;
    }
    turnStartedAt_ = Now();
    turnOpen_ = true;
    robotTimer_.Cancel();
    turnTimer_.Cancel();
    if (seats_[size_t(player)].RobotControlled()) {
        PushAll(Pushes::GameOnRobotTurnStart, IndexParam(player));
        ScheduleRobot();
    } else {
        PushAll(Pushes::GameOnTurnStart, IndexParam(player));
        ArmTurnTimer();
    }
}

// The deadline counts from the start of the turn. Nothing restarts it after a roll, so rolling and
// moving share one allowance.
void Table::ArmTurnTimer() {
    turnTimer_.Set(turnStartedAt_ + host_.Config().turnSeconds, [this] { TurnTimedOut(); });
}

void Table::TurnTimedOut() {
    if (phase_ != Phase::Playing || !turnOpen_) return;
    int cur = game_.CurPlayerIndex;
    // Running out of time does not skip the turn: a robot takes the seat over and completes it.
    if (cur >= 0 && cur < SeatCount() && !seats_[size_t(cur)].RobotControlled()) TakeOver(cur);
}

// Lets a robot play a person's seat until HandBack. It continues from the current rules state, so
// a face the player has rolled but not used is moved by the robot.
void Table::TakeOver(int seat) {
    Seat& s = seats_[size_t(seat)];
    if (s.IsRobot() || s.robotPlaying) return;
    s.robotPlaying = true;
    PushAll(Pushes::DeskOnRobotStart, IndexParam(seat));
    // For a seat that is not on turn the flag is enough, since BeginTurn looks at it when the turn
    // comes round.
    if (seat == game_.CurPlayerIndex && turnOpen_) {
        turnTimer_.Cancel();
        ScheduleRobot();
    }
}

void Table::ScheduleRobot() {
    // Dividing by 1000.0 keeps the fraction: 800 ms becomes 0.8 s, where integer division would
    // give 0.
    robotTimer_.Set(Now() + host_.Config().robotThinkMs / 1000.0, [this] { RobotAct(); });
}

// Performs one step per call, either the roll or the move. After a roll that leaves a move to
// make, AfterRoll schedules the second call, so the pause comes before both steps. The state is
// tested again on entry because the player may have returned or the game ended since the timer was
// set.
void Table::RobotAct() {
    if (phase_ != Phase::Playing || !turnOpen_) return;
    int cur = game_.CurPlayerIndex;
    if (cur < 0 || cur >= SeatCount() || !seats_[size_t(cur)].RobotControlled()) return;
    const Rules::RulesPlayer& p = game_.Players[size_t(cur)];
    if (p.State == GameState::Start) {
        int dice = DrawFace(cur, FairDice::NoCheat, nullptr);
        Rules::RollOutcome roll = Rules::Roll(game_, dice);
        if (!roll.Accepted()) {
            Log::Error("table " + id_ + ": robot roll refused");
            return;
        }
        // Goes to everybody, including the person whose seat is being played, because no request
        // answer carries this face.
        PushAll(Pushes::GameOnRobotDice, RollParam(rolls_.back()));
        AfterRoll(roll);
        return;
    }
    if (p.State == GameState::MyTurn) {
        Rules::BestPiece best = Rules::GetBestPiece(game_, cur, p.CurDice);
        // A negative piece index means there is no choice, and the default result then takes the
        // same path as a refused move.
        Rules::MoveResult move = best.piece >= 0 ? Rules::Move(game_, best.piece) : Rules::MoveResult{};
        if (!move.ok) {
            Log::Error("table " + id_ + ": robot found no move");
            return;
        }
        JObjectPtr param = JObject::New();
        param->Add("index", move.player);
        param->Add("piece", move.piece);
        param->Add("sq", move.sq);
        PushAll(Pushes::GameOnRobotMovePiece, param);
        AfterMove(move);
    }
}

// Continues the game after an accepted roll: a win ends it, a roll without a playable move passes
// the turn, and otherwise the same seat has to move. A person's seat then waits for PieceMove,
// with the turn timer still running.
void Table::AfterRoll(const Rules::RollOutcome& roll) {
    if (roll.kind == Rules::RollKind::Won) {  // a table whose player already stands home
        Finish(roll.player);
        return;
    }
    if (roll.TurnPassed()) {
        PassTurn();
        return;
    }
    if (seats_[size_t(roll.player)].RobotControlled()) ScheduleRobot();
}

// A win is tested before an extra turn, so a winning move that also earns one still ends the game.
// An extra turn starts directly, without a turn-end push.
void Table::AfterMove(const Rules::MoveResult& move) {
    seats_[size_t(move.player)].captures += move.captured.size();
    if (move.won) {
        Finish(move.player);
        return;
    }
    if (move.extraTurn) {
        BeginTurn(move.player);
        return;
    }
    PassTurn();
}

// Announces the end of a turn and opens the next. The rules state must already point to the next
// player, which is why Leave calls NextTurn first.
void Table::PassTurn() {
    turnOpen_ = false;
    turnTimer_.Cancel();
    robotTimer_.Cancel();
    PushAll(Pushes::GameOnTurnEnd, nullptr);
    int next = game_.CurPlayerIndex;
    // No next player, or one who has been removed, means there is nobody to go on with.
    if (next < 0 || game_.Players[size_t(next)].IsRemoved) {
        Finish(-1);
        return;
    }
    BeginTurn(next);
}

TableError Table::Dice(int64_t account, int cheat, DiceAnswer* answer) {
    if (phase_ != Phase::Playing) return Err::NoGame;
    int seat = SeatOf(account);
    if (seat < 0) return Err::NotAtTable;
    if (seat != game_.CurPlayerIndex || !turnOpen_ || game_.Players[size_t(seat)].State != GameState::Start)
        return Err::NotYourTurn;
    Seat& s = seats_[size_t(seat)];
    if (s.robotPlaying) return Err::RobotPlaying;
    // A value that is no known cheat is treated as an ordinary, free roll rather than an error.
    bool useCheat = FairDice::IsCheat(cheat);
    if (useCheat) {
        if (s.cheatTimes >= Defines::AllCheatTimes) return Err::CheatLimit;
        Balance after;
        // The price depends on how many cheats this seat has used in this game, so it is read
        // before the counter goes up. Charging precedes the roll: a player short of diamonds gets
        // an error with the board and roll record untouched.
        switch (host_.Store().Change(account, 0, -Rules::CheatCost(s.cheatTimes), "cheat", &after)) {
            case Storage::Outcome::Ok: break;
            case Storage::Outcome::Insufficient: return Err::DiamondPoor;
            default: return Err::ServerBusy;
        }
        ++s.cheatTimes;
        host_.BalanceChanged(account, after);
    }
    int64_t number = 0;
    int face = DrawFace(seat, useCheat ? cheat : FairDice::NoCheat, &number);
    Rules::RollOutcome roll = Rules::Roll(game_, face);
    if (!roll.Accepted()) return Err::BadDice;
    // Counts the player's own accepted rolls. Robot rolls do not add to it, and Leave compares it
    // with the forfeit limit.
    ++s.rolls;
    if (answer) {
        auto a = host_.Store().Load(account);
        answer->diamonds = a ? a->diamond : 0;
        answer->face = face;
        answer->roll = number;
        answer->cheat = useCheat ? cheat : FairDice::NoCheat;
    }
    // The roller learns its face from the answer.
    PushAll(Pushes::GameOnDice, RollParam(rolls_.back()), seat);
    // AfterRoll is left to Settle so that the roller's answer can go out before any turn-end,
    // next-turn or finish push that results from the roll.
    pendingAfterRoll_ = roll;
    return std::nullopt;
}

TableError Table::PieceMove(int64_t account, int piece, int dice) {
    if (phase_ != Phase::Playing) return Err::NoGame;
    int seat = SeatOf(account);
    if (seat < 0) return Err::NotAtTable;
    const Rules::RulesPlayer& p = game_.Players[size_t(seat)];
    if (seat != game_.CurPlayerIndex || !turnOpen_ || p.State != GameState::MyTurn) return Err::NotYourTurn;
    if (seats_[size_t(seat)].robotPlaying) return Err::RobotPlaying;
    // The client names the face it is moving for, so a request based on an outdated roll is turned
    // down.
    if (dice != p.CurDice) return Err::BadDice;
    if (piece < 0 || piece >= Rules::PiecesPerPlayer) return Err::BadPiece;
    // Checks and carries out the move in one step; when it reports failure, no push is sent and no
    // follow-up is stored.
    Rules::MoveResult move = Rules::Move(game_, piece);
    if (!move.ok) return Err::BadPiece;
    JObjectPtr param = JObject::New();
    param->Add("index", move.player);
    param->Add("piece", move.piece);
    param->Add("sq", move.sq);
    PushAll(Pushes::GameOnMovePiece, param, seat);
    pendingAfterMove_ = move;
    return std::nullopt;
}

// Runs the follow-ups parked by Dice, PieceMove and Resume, and is meant to be called once the
// answer has been sent. Each is cleared before it runs, so a repeated call does nothing.
void Table::Settle() {
    if (pendingAfterRoll_) {
        auto roll = *pendingAfterRoll_;
        pendingAfterRoll_.reset();
        AfterRoll(roll);
    }
    if (pendingAfterMove_) {
        auto move = *pendingAfterMove_;
        pendingAfterMove_.reset();
        AfterMove(move);
    }
    if (pendingLeftReplay_ >= 0) {
        int seat = pendingLeftReplay_;
        pendingLeftReplay_ = -1;
        // The follow-ups above may have ended the game, and then there is no turn order left to
        // repair.
        if (seat < SeatCount() && phase_ == Phase::Playing) {
            // The seat missed these while it was away; without them its turn order would drift.
            for (int i = 0; i < SeatCount(); ++i) {
                if (!seats_[size_t(i)].left) continue;
                JObjectPtr p = IndexParam(i);
                p->Add("leave", true);
                host_.SendTo(seats_[size_t(seat)].who.account, Wire::Push(Pushes::DeskOnPlayerLeave, p));
            }
        }
    }
}

TableError Table::StopRobot(int64_t account) {
    int seat = SeatOf(account);
    if (seat < 0) return Err::NotAtTable;
    if (phase_ != Phase::Playing) return std::nullopt;
    HandBack(seat);
    return std::nullopt;
}

// Returns a seat from the robot to its player. If it is that seat's turn, the pending robot step
// is dropped and the player gets a full turn length from now; a face the robot has already rolled
// stays to be moved.
void Table::HandBack(int seat) {
    Seat& s = seats_[size_t(seat)];
    if (!s.robotPlaying) return;
    s.robotPlaying = false;
    PushAll(Pushes::DeskOnPlayerStopRobot, IndexParam(seat));
    if (seat == game_.CurPlayerIndex && turnOpen_) {
        robotTimer_.Cancel();
        turnStartedAt_ = Now();
        ArmTurnTimer();
    }
}

// ---- Leaving and coming back -------------------------------------------------------------------

void Table::Leave(int64_t account) {
    int seat = SeatOf(account);
    if (seat < 0) return;
    switch (phase_) {
        case Phase::Waiting:
            // A friend room does not outlive its host while waiting. The seat is marked left
            // before closing, so CloseTable neither notifies nor releases that account a second
            // time.
            if (IsFriendRoom() && seat == 0) {
                host_.SeatReleased(*this, account);
                seats_[0].left = true;
                CloseTable(true);
            } else {
                RemoveWaitingSeat(seat, false);
            }
            return;
        case Phase::Playing: {
            Seat& s = seats_[size_t(seat)];
            // The entry stays in seats_ because erasing it would shift the others away from their
            // player indexes. Finish removes it later.
            s.left = true;
            s.robotPlaying = false;
            // With a limit of 3, a player who has rolled twice gets the stake back, and one who
            // has rolled three times forfeits it.
            if (IsFriendRoom() && s.paid && s.rolls < host_.Config().friendForfeitRolls) RefundLeaver(seat);
            // Noted before RemovePlayer works on the rules state.
            bool wasCurrent = seat == game_.CurPlayerIndex;
            Rules::RemovePlayer(game_, seat);
            JObjectPtr p = IndexParam(seat);
            p->Add("leave", true);
            PushAll(Pushes::DeskOnPlayerLeave, p, seat);
            host_.SeatReleased(*this, account);
            // Has to come before the turn is passed: if this departure ended the game, there is no
            // next turn to open.
            if (CheckLastStanding()) return;
            if (wasCurrent && turnOpen_) {
                Rules::NextTurn(game_);
                PassTurn();
            }
            return;
        }
        case Phase::Finished:
            // After the game, indexes no longer need to match the rules state, so the seat can be
            // erased outright.
            seats_.erase(seats_.begin() + seat);
            host_.SeatReleased(*this, account);
            if (HumanCount() == 0) CloseTable(false);
            return;
    }
}

// Friends choose who sits at their table, so a stake a player abandons before playing a fair part
// of the game would be a gift to the others (fresh accounts joining only to leave); it goes back.
void Table::RefundLeaver(int seat) {
    Seat& s = seats_[size_t(seat)];
    Balance after;
    if (!host_.Store().RefundStake(gameNumber_, s.who.account, &after)) {
        Log::Error("table " + id_ + ": refunding the stake of account " + std::to_string(s.who.account) + " failed");
        return;
    }
    // Reduced only after the store confirms the refund, so the winner is not paid coins that went
    // back: a pot of 400 at bet 100 becomes 300.
    pot_ -= bet_;
    host_.BalanceChanged(s.who.account, after);
    Log::Info("table refund id=" + id_ + " game=" + std::to_string(gameNumber_) +
              " account=" + std::to_string(s.who.account) + " rolls=" + std::to_string(s.rolls));
}

// Ends the game when it has become pointless and tells the caller so. The test for people comes
// first, so a lone robot does not win a deserted table. One person against a robot plays on, since
// robots count as active.
bool Table::CheckLastStanding() {
    if (phase_ != Phase::Playing) return false;
    if (HumanCount() == 0) {
        // Everyone left: the robots would only play for the house.
        Finish(-1);
        return true;
    }
    if (ActivePlayers() == 1) {
        for (int i = 0; i < game_.PlayerCount; ++i)
            if (!game_.Players[size_t(i)].IsRemoved) {
                Finish(i);
                return true;
            }
    }
    return false;
}

// What a lost connection means depends on the phase: while waiting the seat is freed, during play
// it is kept and a robot steps in, and after the game it counts as leaving.
void Table::Disconnected(int64_t account) {
    int seat = SeatOf(account);
    if (seat < 0) return;
    switch (phase_) {
        case Phase::Waiting:
            if (IsFriendRoom() && seat == 0) {
                host_.SeatReleased(*this, account);
                seats_[0].left = true;
                CloseTable(true);
            } else {
                RemoveWaitingSeat(seat, true);
            }
            return;
        case Phase::Playing:
            // Set before the pushes, so nothing more is sent to the lost connection.
            seats_[size_t(seat)].connected = false;
            PushAll(Pushes::DeskOnPlayerDisconnect, IndexParam(seat), seat);
            TakeOver(seat);
            return;
        case Phase::Finished: Leave(account); return;
    }
}

void Table::Reconnected(int64_t account) {
    int seat = SeatOf(account);
    // Restores delivery of pushes and nothing else; a robot keeps playing the seat until Resume or
    // StopRobot.
    if (seat >= 0) seats_[size_t(seat)].connected = true;
}

// Brings a player back into a running game and returns the desk to draw. Null means there is no
// such game for this account.
JObjectPtr Table::Resume(int64_t account) {
    int seat = SeatOf(account);
    if (seat < 0 || phase_ != Phase::Playing) return nullptr;
    // Must precede HandBack, whose push would otherwise skip the returning player.
    seats_[size_t(seat)].connected = true;
    HandBack(seat);
    // Settle sends the missed departures, so they reach the client after the desk they apply to.
    pendingLeftReplay_ = seat;
    return DeskJson(seat);
}

// ---- Chat --------------------------------------------------------------------------------------

TableError Table::Chat(int64_t account, int type, const std::string& sent) {
    int seat = SeatOf(account);
    if (seat < 0) return Err::NotAtTable;
    const ServerConfig& c = host_.Config();
    std::string msg = sent;
    switch (type) {
        case 0:
            // Every seat shows the text: controls and direction overrides are taken out first.
            if (!PlayerText::IsValidUtf8(sent)) return Err::ChatBad;
            // Cleaning comes before the length check, so characters that are taken out do not
            // count towards the limit, and a text made up of nothing else is rejected as empty.
            msg = PlayerText::Clean(sent);
            if (msg.empty()) return Err::ChatBad;
            if (PlayerText::Length(msg) > size_t(c.chatMaxChars)) return Err::ChatTooLong;
            break;
        case 1:
            if (!ParseIndex(msg, int(Defines::FastChatWords.size()))) return Err::ChatBad;
            break;
        case 2:
            if (!ParseIndex(msg, host_.Texts().EmojiCount())) return Err::ChatBad;
            break;
        default: return Err::ChatBad;
    }
    // The same allowance the clients apply: a few at once, one more per interval since the last one.
    Seat& s = seats_[size_t(seat)];
    double now = Now();
    if (s.chatAllowance < c.chatBurst) {
        // With a burst of 3 and an interval of 5 s, a player at 0 who last wrote 12 s ago earns 2,
        // spends 1 and keeps 1. An interval of 0 or less restores the full burst.
        int earned = c.chatInterval > 0 ? int((now - s.lastChat) / c.chatInterval) : c.chatBurst;
        s.chatAllowance = std::min(c.chatBurst, s.chatAllowance + earned);
    }
    if (s.chatAllowance <= 0) return Err::ChatTooFast;
    --s.chatAllowance;
    // Moves on accepted messages alone, so attempts that were too fast do not lengthen the wait.
    s.lastChat = now;
    JObjectPtr p = JObject::New();
    p->Add("type", type);
    p->Add("index", seat);
    p->Add("msg", msg);
    // The sender is included, so it sees the text as cleaned.
    PushAll(Pushes::DeskOnChatMsg, p);
    return std::nullopt;
}

// ---- Friend-room rematch -----------------------------------------------------------------------

TableError Table::Rematch(int64_t account, JObjectPtr* desk) {
    // Reopens a finished friend room for another round with the same seats. The host is whoever
    // sits at index 0 now: if the earlier host has left, the next seat has moved down into that
    // role.
    if (!IsFriendRoom() || phase_ != Phase::Finished) return Err::NoRematch;
    int seat = SeatOf(account);
    if (seat < 0) return Err::NotAtTable;
    if (seat != 0) return Err::NotHost;
    phase_ = Phase::Waiting;
    rematch_ = true;
    game_ = {};
    gameNumber_ = 0;
    for (auto& s : seats_) {
        s.ready = false;
        s.accepted = false;
        s.paid = false;
        s.joinedAt = Now();
    }
    // The host accepts by asking, but is not ready yet; the later ready call is what starts the
    // round.
    seats_[0].accepted = true;
    // A new seed is needed because the last game used up its own. Doing this before DeskJson puts
    // the new commitment into the answer.
    PrepareDice();
    PushAll(Pushes::DeskOnRematch, nullptr, 0);
    // Replaces the shorter-lived rematch deadline that Finish set on the same timer.
    idleTimer_.Set(Now() + host_.Config().friendRoomIdle, [this] { CloseTable(true); });
    *desk = DeskJson(0);
    return std::nullopt;
}

TableError Table::Accept(int64_t account, JObjectPtr* desk) {
    int seat = SeatOf(account);
    if (seat < 0) return Err::NotAtTable;
    if (!IsFriendRoom() || phase_ != Phase::Waiting || !rematch_) return Err::NoRematch;
    // ChangeReady drops guests without this flag when the host starts. Accepting does not start
    // the game by itself.
    seats_[size_t(seat)].accepted = true;
    seats_[size_t(seat)].ready = true;
    JObjectPtr p = IndexParam(seat);
    p->Add("ready", true);
    PushAll(Pushes::DeskOnAccept, p);
    *desk = DeskJson(seat);
    return std::nullopt;
}

// ---- The end -----------------------------------------------------------------------------------

void Table::Finish(int winner) {
    // The phase changes straight away, so a second call or a late timer finds the game over and
    // the payout runs once.
    if (phase_ != Phase::Playing) return;
    phase_ = Phase::Finished;
    turnOpen_ = false;
    turnTimer_.Cancel();
    robotTimer_.Cancel();
    // The game is over, so the seed is no secret any more: everyone can check every face now.
    if (winner >= 0) {
        JObjectPtr p = JObject::New();
        p->Add("winner", winner);
        if (drawer_) p->Add("diceSeed", diceSeed_);
        PushAll(Pushes::GameOnFinish, p);
    } else {
        // Nobody won (the last people left, or the turn order broke): whoever is still here is told the
        // table is gone, with the seed.
        PushAll(Pushes::DeskOnDeskDelete, RevealParam());
    }
    DiceGame dice{gameNumber_, id_, diceCommit_, diceSeed_, clientSeeds_, rolls_};
    // 0 tells the store there is no winning account.
    int64_t winnerAccount = winner >= 0 ? seats_[size_t(winner)].who.account : 0;
    std::vector<SeatOutcome> outcomes;
    for (int i = 0; i < SeatCount(); ++i) {
        const Seat& s = seats_[size_t(i)];
        // Robots paid nothing and get no outcome. People who left are still listed, flagged as
        // such, because their seats have been kept until now.
        if (!s.paid) continue;
        outcomes.push_back({s.who.account, i == winner, s.left, s.captures});
    }
    bool settled = host_.Store().FinishGame(gameNumber_, winnerAccount, pot_, SeatCount(), outcomes, Defines::WinExp,
                                            drawer_ ? &dice : nullptr);
    // The reveal, the dice record and the store call above all test the drawer, so it is dropped
    // after them.
    drawer_.reset();
    // The store may have changed both coins and experience, so they are read back before being
    // reported.
    if (settled && winnerAccount > 0) {
        if (auto a = host_.Store().Load(winnerAccount)) {
            host_.BalanceChanged(winnerAccount, {a->coin, a->diamond});
            host_.ExpChanged(winnerAccount, a->exp);
        }
    }
    Log::Info("table finished id=" + id_ + " game=" + std::to_string(gameNumber_) + " mode=" +
              std::to_string(int(mode_)) + " bet=" + std::to_string(bet_) + " seats=" + std::to_string(SeatCount()) +
              " winner=" + std::to_string(winner) + " account=" + std::to_string(winnerAccount) +
              " pot=" + std::to_string(winnerAccount > 0 ? pot_ : 0) + " rolls=" + std::to_string(rolls_.size()) +
              (settled ? "" : " settle=failed"));
    // Everyone not present any more leaves the table now.
    for (int i = SeatCount() - 1; i >= 0; --i) {
        Seat& s = seats_[size_t(i)];
        if (s.IsRobot() || s.left || !s.connected) {
            // Players who left were released in Leave; disconnected ones still hold their seat
            // with the host and are released here.
            bool release = !s.IsRobot() && !s.left;
            int64_t account = s.who.account;
            seats_.erase(seats_.begin() + i);
            if (release) host_.SeatReleased(*this, account);
        }
    }
    // Ranked tables serve one game. A friend room stays open for a rematch only if somebody won
    // and a person remains; without a winner the clients have already been told the table is gone.
    if (!IsFriendRoom() || HumanCount() == 0 || winner < 0) {
        CloseTable(false);
        return;
    }
    idleTimer_.Set(Now() + host_.Config().rematchSeconds, [this] { CloseTable(false); });
}

// Ends the table for good, whatever the phase. The flag is set at the top, so a second close
// started from one of the host calls below returns at once.
void Table::CloseTable(bool tellSeats) {
    if (closed_) return;
    if (phase_ == Phase::Playing)
        Log::Error("table " + id_ + " closed while playing; its stakes stay held until the next start");
    closed_ = true;
    waitTimer_.Cancel();
    readyTimer_.Cancel();
    turnTimer_.Cancel();
    robotTimer_.Cancel();
    idleTimer_.Cancel();
    // A game cut short reveals its seed too: no roll will be drawn from it any more.
    if (tellSeats) PushAll(Pushes::DeskOnDeskDelete, phase_ == Phase::Playing ? RevealParam() : nullptr);
    // The accounts are copied out and the seats cleared before the host is called, so a callback
    // that looks at this table finds nobody seated. TableClosed comes last, after each account has
    // been released.
    std::vector<int64_t> release;
    for (const auto& s : seats_)
        if (!s.IsRobot() && !s.left) release.push_back(s.who.account);
    seats_.clear();
    for (int64_t a : release) host_.SeatReleased(*this, a);
    Log::Info(std::string("table closed id=") + id_ + " phase=" + PhaseName(phase_));
    host_.TableClosed(*this);
}

}  // namespace ludo
