// ludo-bots: N bot clients that log in, join ranked tables and play whole games against a running
// ludo-server for T seconds, then check that every coin they gained or lost is accounted for.
//
//   ludo-bots --url ws://127.0.0.1:PORT/ --clients N --seconds T [--mode 0|1] [--bet B] [--think-ms MS]
//             [--drop-rate P] [--threads K] [--db FILE]
//
// Ends with one line "clients=… seconds=… games=… req_per_s=… p50_ms=… p99_ms=… push_p99_ms=… errors=…
// balance_drift=…" and exit status 1 when errors or drift occurred.
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>
#include <algorithm>
#include <atomic>
#include <charconv>
#include <cstdio>
#include <deque>
#include <iostream>
#include <map>
#include <mutex>
#include <set>
#include <sys/resource.h>
#include <thread>
#include <unordered_map>

#include "foundation/json/Json.h"
#include "foundation/log/Log.h"
#include "foundation/time/TimeSource.h"
#include "game/rules/ComputerPlayer.h"
#include "game/rules/Rules.h"
#include "online/protocol/Actions.h"
#include "server/core/Storage.h"

namespace ludo {
namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;

// Settings from the command line. main fills and checks them before the workers start; after that
// all threads read the same object through a pointer without a lock, so nothing may change it
// while they run.
struct Options {
    std::string host = "127.0.0.1";
    std::string port = "10020";
    int clients = 10;
    double seconds = 10;
    int mode = 1;
    int bet = 50;
    int thinkMs = 300;
    double dropRate = 0;  // chance per second that a bot loses its connection
    int threads = 1;
    double grace = 300;   // seconds the running games get to end after the time is up
    // A negative value selects the default, because 0 is a valid choice that makes all bots
    // connect at once.
    double ramp = -1;     // seconds over which the bots connect; by default 500 a second
    std::string db;       // the server's database, for the ledger check
    std::string runId;
};

double Now() { return TimeSources::Clock().Now(); }

bool ParseUrl(const std::string& url, Options& o) {
    const std::string scheme = "ws://";
    if (url.rfind(scheme, 0) != 0) return false;
    std::string rest = url.substr(scheme.size());
    auto slash = rest.find('/');
    // Without a slash `slash` is npos, and substr(0, npos) then takes the whole rest, so the
    // trailing slash is optional.
    std::string hostport = rest.substr(0, slash);
    auto colon = hostport.rfind(':');
    if (colon == std::string::npos) return false;
    o.host = hostport.substr(0, colon);
    o.port = hostport.substr(colon + 1);
    return !o.host.empty() && !o.port.empty();
}

// What one thread's bots measured; merged at the end.
struct Tally {
    std::vector<float> reqMs;
    // Entry i belongs to entry i of reqMs; the two are appended together, and the window report in
    // main relies on that pairing.
    std::vector<float> reqAt;  // when each answer came, seconds since the start
    std::vector<float> pushMs;
    uint64_t requests = 0;
    uint64_t errors = 0;
    // A set, because several bots at one table report the same desk id; the game then counts once,
    // also when main merges the threads.
    std::set<std::string> games;  // finished tables seen
    std::map<std::string, uint64_t> errorKinds;
    std::map<std::string, std::vector<float>> byAction;
    void Error(const std::string& kind) {
        ++errors;
        ++errorKinds[kind];
    }
};

// Declared ahead because Worker holds a list of bots while each Bot keeps a reference to its
// Worker.
class Bot;

// One io_context thread with its bots.
struct Worker {
    // The hint 1 tells asio that a single thread runs this context. Bots, tally and random are
    // touched by that thread while it runs, so none of them has a lock; main reads the tally after
    // joining.
    asio::io_context io{1};
    std::vector<std::shared_ptr<Bot>> bots;
    Tally tally;
    SeededRandom random;
    const Options* options = nullptr;
    tcp::resolver::results_type endpoints;
    double endAt = 0;     // no new games after this
    double hardEnd = 0;   // everything stops
    // Bot i of this thread starts i times this long after the worker begins.
    double rampStep = 0;  // seconds between two of this thread's bots connecting
    double startAt = 0;
    // Finish counts up here; when the number reaches bots.size() the io_context is stopped and the
    // thread ends.
    int finishedBots = 0;
};

// One bot: a connection, a login, and the game it plays, mirrored with the shared rule functions.
class Bot : public std::enable_shared_from_this<Bot> {
public:
    Bot(Worker& w, int index) : w_(w), index_(index), timer_(w.io), dropTimer_(w.io) {}

    // Kept out of the constructor because Connect calls shared_from_this, which works only once a
    // shared_ptr owns the bot.
    void Start() { Connect(); }
    bool Done() const { return done_; }

    // Results for the accounting.
    int64_t account = 0;
    // -1 means not read yet. coinStart is taken at the first successful login and coinEnd by the
    // last request of the closing sequence.
    int64_t coinStart = -1, coinEnd = -1;
    int64_t winStart = 0, loseStart = 0, escapeStart = 0, winEnd = 0, loseEnd = 0, escapeEnd = 0;
    // Seat count of the latest game started or resumed, 0 before the first one; main needs it to
    // work out what a win pays.
    int seatsPerGame = 0;
    // Set once both the final counters and the final balance have arrived. main leaves bots
    // without it out of the balance comparison.
    bool accounted = false;

private:
    // The usual path is Connecting, LoggingIn, Lobby, Waiting, Playing and back to Lobby for the
    // next game. When the time is up it goes on to Final, where the closing figures are read, and
    // Closed. A login that finds a running desk jumps straight to Playing.
    enum class Stage { Connecting, LoggingIn, Lobby, Waiting, Playing, Final, Closed };

    // ---- Connection ----
    void Connect() {
        // A websocket stream is not reused after its connection has closed, so each attempt builds
        // a new one in place.
        ws_.emplace(w_.io);
        stage_ = Stage::Connecting;
        // The handlers hold this pointer, which keeps the bot alive for as long as an operation is
        // outstanding.
        auto self = shared_from_this();
        // One limit of 30 seconds covers both the TCP connect and the handshake; it is lifted once
        // the handshake is through, since a bot may then wait for pushes for a long time.
        beast::get_lowest_layer(*ws_).expires_after(std::chrono::seconds(30));
        beast::get_lowest_layer(*ws_).async_connect(w_.endpoints, [self](beast::error_code ec, tcp::endpoint) {
            if (ec) return self->ConnectFailed("connect: " + ec.message());
            // Turns off Nagle's algorithm, which could hold back small messages and distort the
            // measured answer times.
            beast::get_lowest_layer(*self->ws_).socket().set_option(tcp::no_delay(true));
            self->ws_->async_handshake(self->w_.options->host, "/", [self](beast::error_code ec2) {
                if (ec2) return self->ConnectFailed("handshake: " + ec2.message());
                beast::get_lowest_layer(*self->ws_).expires_never();
                // The order matters: Send discards text while connected_ is false, so this must
                // come before Login, and Read captures generation_, so the new number must be in
                // place before the first read.
                self->connected_ = true;
                ++self->generation_;
                self->Read();
                self->Login();
                self->ArmDropTimer();
            });
        });
    }

    // Each failure counts as an error. The first five are retried after a second, the sixth ends
    // the bot, as does any failure after the hard end.
    void ConnectFailed(const std::string& what) {
        w_.tally.Error(what);
        if (++connectTries_ > 5 || Now() > w_.hardEnd) return Finish();
        timer_.expires_after(std::chrono::seconds(1));
        timer_.async_wait([self = shared_from_this()](beast::error_code ec) {
            if (!ec) self->Connect();
        });
    }

    // Keeps one read outstanding: every handled message starts the next one. This chain also
    // notices when the connection is lost.
    void Read() {
        auto self = shared_from_this();
        uint64_t gen = generation_;
        ws_->async_read(buffer_, [self, gen](beast::error_code ec, size_t) {
            // A read belonging to an earlier connection may still complete after CloseSocket; it
            // must neither touch the buffer nor report a loss for the new one.
            if (gen != self->generation_) return;
            if (ec) return self->Lost();
            std::string text = beast::buffers_to_string(self->buffer_.data());
            self->buffer_.consume(self->buffer_.size());
            self->OnText(text);
            // OnText can close the connection, for instance on a kill message, so the chain goes
            // on only if the same connection is still up.
            if (self->connected_ && gen == self->generation_) self->Read();
        });
    }

    // Queues the text and starts writing if no write is under way. A websocket stream allows one
    // write at a time, so further messages wait in out_ until WriteNext reaches them.
    void Send(const std::string& text) {
        if (!connected_) return;
        out_.push_back(text);
        if (!writing_) WriteNext();
    }

    void WriteNext() {
        if (out_.empty() || !connected_) {
            writing_ = false;
            return;
        }
        writing_ = true;
        ws_->text(true);
        auto self = shared_from_this();
        uint64_t gen = generation_;
        // asio does not copy the text, so the string has to stay at the front of the queue until
        // the write completes. Messages added behind it meanwhile do not move it, because
        // push_back on a deque keeps references valid.
        ws_->async_write(asio::buffer(out_.front()), [self, gen](beast::error_code ec, size_t) {
            // This check precedes the pop because CloseSocket has emptied the queue, and what is
            // in it now belongs to a later connection.
            if (gen != self->generation_) return;
            self->out_.pop_front();
            if (ec) {
                self->writing_ = false;
                return self->Lost();
            }
            self->WriteNext();
        });
    }

    // Drops the connection as a phone losing its network would.
    void Drop() {
        if (!connected_) return;
        CloseSocket();
        ++drops_;
        timer_.cancel();
        // Waits half a second plus a random part of up to about one and a half seconds, so that
        // dropped bots come back at different moments. The new connection then logs in with the
        // stored id and token.
        timer_.expires_after(std::chrono::milliseconds(500 + int(w_.random.Range(0, 1500))));
        timer_.async_wait([self = shared_from_this()](beast::error_code ec) {
            if (!ec) self->Connect();
        });
    }

    // Ends the current connection and everything tied to it. Raising generation_ makes late
    // handlers return without effect, and clearing pending_ means callbacks of unanswered requests
    // will not run. Flags that wait for an answer are reset here, or they would block the bot
    // after a reconnect.
    void CloseSocket() {
        connected_ = false;
        ++generation_;
        out_.clear();
        writing_ = false;
        pending_.clear();
        actionPending_ = false;
        resuming_ = false;
        beast::error_code ec;
        beast::get_lowest_layer(*ws_).socket().close(ec);
    }

    // Reached when a read or write fails without the bot having closed the socket itself. Unlike
    // Drop it does not reconnect: the loss is an error and the bot ends.
    void Lost() {
        if (!connected_) return;
        CloseSocket();
        if (stage_ == Stage::Closed) return;
        // The server never drops a well-behaved bot.
        w_.tally.Error("connection lost");
        Finish();
    }

    // Draws once a second: with a rate of 0.01 a connection lasts about 100 seconds on average.
    // After a drop the timer is not renewed here but by the next successful handshake. Once endAt
    // has passed no more drops happen, so the last games can end undisturbed.
    void ArmDropTimer() {
        if (w_.options->dropRate <= 0) return;
        dropTimer_.expires_after(std::chrono::seconds(1));
        dropTimer_.async_wait([self = shared_from_this()](beast::error_code ec) {
            if (ec || !self->connected_) return;
            if (Now() < self->w_.endAt && self->w_.random.Value() < self->w_.options->dropRate)
                self->Drop();
            else
                self->ArmDropTimer();
        });
    }

    // ---- Requests ----
    using OnResp = void (Bot::*)(const JObjectPtr& resp);

    // Sends a request under a fresh id and remembers the callback and the time. OnText finds the
    // entry by the id in the answer and calls `cb` with the whole message, error answers included,
    // so each callback has to check for an error itself.
    void Req(std::string_view action, JObjectPtr param, OnResp cb) {
        int32_t id = ++lastId_;
        JObjectPtr o = JObject::New();
        o->Add(MsgKey::Kind, MsgKind::Req);
        o->Add(MsgKey::ID, id);
        o->Add(MsgKey::Action, action);
        if (param) o->Add(MsgKey::Param, JTokenPtr(param));
        pending_[id] = {Now(), cb, std::string(action)};
        ++w_.tally.requests;
        Send(o->ToString());
    }

    static JObjectPtr P() { return JObject::New(); }

    // Takes one incoming message apart by its kind: answers go to the callback stored by Req,
    // pushes to OnPush, and pings are returned with the same parameter. Text that is not a JSON
    // object counts as an error.
    void OnText(const std::string& text) {
        JObjectPtr m;
        try {
            if (JTokenPtr t = JToken::Parse(text)) m = t->GetObject();
        } catch (const JsonException&) {
        }
        if (!m) return w_.tally.Error("bad message");
        std::string kind = m[MsgKey::Kind]->OptString();
        try {
            if (kind == MsgKind::Resp) {
                int32_t id = m[MsgKey::ID]->AsInt();
                auto it = pending_.find(id);
                if (it == pending_.end()) return w_.tally.Error("unknown answer");
                // Copied and erased before the callback runs, because the callback may send
                // further requests, and an insertion into pending_ can invalidate the iterator.
                Pending p = it->second;
                pending_.erase(it);
                // Ignore serves several actions and reads from here which one was answered.
                curAction_ = p.action;
                // Measured from the call of Req, so time spent waiting in the send queue is
                // included.
                float ms = float((Now() - p.sent) * 1000);
                w_.tally.reqMs.push_back(ms);
                w_.tally.reqAt.push_back(float(Now() - w_.startAt));
                w_.tally.byAction[p.action].push_back(ms);
                (this->*p.cb)(m);
            } else if (kind == MsgKind::Push) {
                OnPush(m[MsgKey::Action]->AsString(), m[MsgKey::Param]->OptObject());
            } else if (kind == MsgKind::Ping) {
                JObjectPtr pong = JObject::New();
                pong->Add(MsgKey::Kind, MsgKind::Pong);
                pong->Add(MsgKey::Param, m[MsgKey::Param]);
                Send(pong->ToString());
            } else if (kind == MsgKind::Kill) {
                w_.tally.Error("killed");
                // The socket is closed before Finish so that the read chain stops in OnText's
                // caller and the close is not counted as a second error.
                CloseSocket();
                Finish();
            }
        } catch (const JsonException& e) {
            // Also catches a JsonException thrown inside a callback or push handler, such as for a
            // field of the wrong type. It is counted, and the connection carries on.
            w_.tally.Error(std::string("malformed ") + kind);
        }
    }

    // Returns true when the answer carries an error, and counts it under the given label. Callers
    // use the result to leave early.
    bool Failed(const JObjectPtr& r, const char* what) {
        if (!r->ContainsKey(MsgKey::Error)) return false;
        w_.tally.Error(std::string(what) + ": " + r[MsgKey::Error]->OptString());
        return true;
    }

    // ---- Login and lobby ----
    void Login() {
        stage_ = Stage::LoggingIn;
        // The first login has neither account nor token and goes by device id. After a drop both
        // are known, and the bot returns to the same account.
        if (account && !token_.empty()) {
            JObjectPtr p = P();
            p->Add("pkgType", "bots");
            p->Add("id", account);
            p->Add("token", token_);
            p->Add("lang", "English");
            Req(Actions::UserReconnect, p, &Bot::OnLogin);
        } else {
            JObjectPtr p = P();
            p->Add("pkgType", "bots");
            // The run id comes from the start time and the index is unique within the run, so no
            // two bots of a run share a device id.
            p->Add("udid", "bot-" + w_.options->runId + "-" + std::to_string(index_));
            Req(Actions::UserOnline, p, &Bot::OnLogin);
        }
    }

    void OnLogin(const JObjectPtr& r) {
        if (Failed(r, "login")) return Finish();
        JObjectPtr res = r[MsgKey::Param]->AsObject();
        account = res["id"]->AsLong();
        token_ = res["token"]->AsString();
        int64_t coin = res["coin"]->AsLong();
        // Only the first login sets the starting balance. A reconnect in the middle of a game must
        // not move it, or the stakes paid so far would vanish from the accounting.
        if (coinStart < 0) coinStart = coin;
        if (stage_ == Stage::Final) return;
        // A desk in the answer means the account still sits at a table, so the bot rebuilds its
        // mirror from the desk record instead of joining a new game.
        JObjectPtr desk = res->Find("desk") ? res["desk"]->GetObject() : nullptr;
        if (desk) {
            AskResume();
            stage_ = Stage::Playing;
            return;
        }
        stage_ = Stage::Lobby;
        // The starting counters are read once, before the first game, so that the differences
        // taken at the end cover this run's games.
        if (!statsRead_) {
            statsRead_ = true;
            JObjectPtr q = P();
            q->Add("id", account);
            Req(Actions::UserGetUserInfo, q, &Bot::OnStartStats);
            return;
        }
        NextGame();
    }

    void OnStartStats(const JObjectPtr& r) {
        if (Failed(r, "user info")) return Finish();
        JObjectPtr s = r[MsgKey::Param]->AsObject();
        winStart = s["win"]->AsLong();
        loseStart = s["lose"]->AsLong();
        escapeStart = s["escape"]->AsLong();
        NextGame();
    }

    void NextGame() {
        // Every way back from a game leads through here, which is how a bot that was playing when
        // the time ran out gets to its closing sequence.
        if (Now() >= w_.endAt) return Wrap();
        stage_ = Stage::Waiting;
        JObjectPtr p = P();
        p->Add("mode", w_.options->mode);
        p->Add("bet", w_.options->bet);
        Req(Actions::DeskJoin, p, &Bot::OnJoin);
    }

    void OnJoin(const JObjectPtr& r) {
        if (r->ContainsKey(MsgKey::Error)) {
            Failed(r, "join");
            stage_ = Stage::Lobby;
            return Later(1000, &Bot::NextGame);
        }
        JObjectPtr d = r[MsgKey::Param]->AsObject();
        deskId_ = d["id"]->AsString();
        mySeat_ = d["myPlayer"]["index"]->AsInt();
        // The starting count; while the bot waits, join and leave pushes adjust it, and at the
        // start it decides the size of the mirrored game.
        seats_ = d["players"]->Count();
        JObjectPtr p = P();
        p->Add("ready", true);
        Req(Actions::DeskChangeReady, p, &Bot::Ignore);
    }

    void Ignore(const JObjectPtr& r) {
        // A chat line or a leave that crosses the end of the game finds no table: that is no fault.
        if (r->ContainsKey(MsgKey::Error) && stage_ != Stage::Playing &&
            (curAction_ == Actions::DeskSendChat || curAction_ == Actions::DeskLeave))
            return;
        Failed(r, curAction_.c_str());
    }

    // ---- Game ----
    void OnPush(const std::string& a, const JObjectPtr& p) {
        if (resuming_ && a.rfind("Game.", 0) == 0) return;
        if (a == Pushes::DeskOnPlayerJoin) {
            if (stage_ == Stage::Waiting) ++seats_;
        } else if (a == Pushes::DeskOnPlayerLeave || a == Pushes::DeskOnPlayerDisconnect) {
            int index = p["index"]->AsInt();
            if (stage_ == Stage::Waiting) {
                --seats_;
                // At a waiting table the seats behind a leaver close up: with the bot on seat 2
                // and seat 0 leaving, the bot is now on seat 1.
                if (index < mySeat_) --mySeat_;
            } else if (stage_ == Stage::Playing && a == Pushes::DeskOnPlayerLeave && p["leave"]->AsBool()) {
                // Read before RemovePlayer, which receives the state this is taken from. If the
                // leaver was on turn, the turn has to be passed on.
                bool wasCurrent = game_.CurPlayerIndex == index;
                Rules::RemovePlayer(game_, index);
                if (wasCurrent) Rules::NextTurn(game_);
            }
        } else if (a == Pushes::DeskOnDeskDelete) {
            stage_ = Stage::Lobby;
            Later(200, &Bot::NextGame);
        } else if (a == Pushes::DeskOnStart) {
            int first = p["index"]->AsInt();
            auto g = Rules::NewGame(seats_, first, 0);
            if (!g) return w_.tally.Error("bad seat count");
            game_ = *g;
            Rules::StartGame(game_, first);
            stage_ = Stage::Playing;
            seatsPerGame = seats_;
            robotForMe_ = false;
            uncertain_ = false;
            nextChat_ = Now() + 5 + w_.random.Range(0, 20);
        } else if (a == Pushes::GameOnTurnStart || a == Pushes::GameOnRobotTurnStart) {
            // Only a check: the turn itself was already advanced by the rule calls for the
            // preceding roll or move.
            if (p["index"]->AsInt() != game_.CurPlayerIndex) Desync("turn order");
        } else if (a == Pushes::GameOnDice || a == Pushes::GameOnRobotDice) {
            auto roll = Rules::Roll(game_, p["dice"]->AsInt());
            if (!roll.Accepted()) Desync("roll");
        } else if (a == Pushes::GameOnMovePiece || a == Pushes::GameOnRobotMovePiece) {
            int index = p["index"]->AsInt();
            if (index != game_.CurPlayerIndex) return Desync("mover");
            auto move = Rules::Move(game_, p["piece"]->AsInt());
            // The push carries the server's result of the move; a different local result means the
            // two boards no longer agree.
            if (!move.ok || move.sq != p["sq"]->AsInt()) Desync("move");
        } else if (a == Pushes::DeskOnRobotStart) {
            if (p["index"]->AsInt() == mySeat_ && stage_ == Stage::Playing) {
                // Slow thinking or a lost connection: take the seat back. An action of ours may have
                // crossed the take-over, so the mirror may be a step off until the next resume.
                robotForMe_ = true;
                uncertain_ = true;
                ++takeovers_;
                Req(Actions::GameStopRobot, P(), &Bot::OnStopRobot);
            }
        } else if (a == Pushes::GameOnFinish) {
            w_.tally.games.insert(deskId_);
            stage_ = Stage::Lobby;
            // Drops a move that is still being thought over; with actionPending_ left set, the bot
            // could not act in the next game.
            timer_.cancel();
            actionPending_ = false;
            Later(100 + w_.random.Range(0, 400), &Bot::NextGame);
            return;
        } else if (a == Pushes::DeskOnChatMsg) {
            // The bot's own chat line coming back gives the push delay. chatSent_ at 0 means no
            // line is on its way, and MaybeAct sends a new one only then.
            if (p["index"]->AsInt() == mySeat_ && chatSent_ > 0) {
                w_.tally.pushMs.push_back(float((Now() - chatSent_) * 1000));
                chatSent_ = 0;
            }
        }
        MaybeAct();
    }

    void OnStopRobot(const JObjectPtr& r) {
        Failed(r, "stop robot");
        robotForMe_ = false;
        MaybeAct();
    }

    // Called whenever the mirror and the server disagree. It counts as an error only if the game
    // was followed without a break from its start; after a resume or a take-over a mismatch can be
    // expected. Either way the planned action is dropped and the desk record is fetched.
    void Desync(const char* what) {
        if (!uncertain_) w_.tally.Error(std::string("out of step: ") + what);
        // Ask the server where the game stands and go on from there.
        timer_.cancel();
        actionPending_ = false;
        AskResume();
    }

    // Game pushes that come before the answer are already part of the desk record it brings.
    void AskResume() {
        if (resuming_) return;
        resuming_ = true;
        Req(Actions::DeskResume, nullptr, &Bot::OnResume);
    }

    // Rebuilds the mirror from the desk record: seats, whose turn it is, the board from the move
    // list, then the state of the seat on turn. An error answer sends the bot on to its next game.
    void OnResume(const JObjectPtr& r) {
        resuming_ = false;
        if (r->ContainsKey(MsgKey::Error)) {
            // The game ended meanwhile.
            stage_ = Stage::Lobby;
            return NextGame();
        }
        JObjectPtr d = r[MsgKey::Param]->AsObject();
        deskId_ = d["id"]->AsString();
        mySeat_ = d["myPlayer"]["index"]->AsInt();
        JArrayPtr players = d["players"]->AsArray();
        seats_ = seatsPerGame = players->Count();
        int now = d["nowIndex"]->AsInt();
        auto g = Rules::NewGame(seats_, now, 0);
        if (!g) return w_.tally.Error("bad desk");
        game_ = *g;
        std::vector<int> steps;
        for (const auto& s : *d["moveList"]->AsArray()) steps.push_back(s->AsInt());
        Rules::BoardFromSteps(game_, steps);
        // All seats are first set to not being on turn; the lines below then raise only the seat
        // at `now`.
        for (int i = 0; i < seats_; ++i) game_.Players[size_t(i)].State = GameState::End;
        JObjectPtr cur = players->ItemAt(now)->AsObject();
        int st = cur["state"]->AsInt();
        // State 3 stands for a seat that has rolled and still has to move, so only then is nowDice
        // taken over. In any other state the seat is about to roll and the die is 0.
        game_.Players[size_t(now)].State = st == 3 ? GameState::MyTurn : GameState::Start;
        game_.Players[size_t(now)].CurDice = st == 3 ? cur["nowDice"]->AsInt() : 0;
        // How many sixes the seat rolled in a row is not part of the record.
        uncertain_ = true;
        stage_ = Stage::Playing;
        robotForMe_ = false;
        MaybeAct();
    }

    // The one place that decides whether the bot does something now. It is called after pushes and
    // answers, often several times per turn, and actionPending_ makes sure that only one action is
    // planned or under way.
    void MaybeAct() {
        if (stage_ != Stage::Playing || actionPending_ || robotForMe_ || !connected_) return;
        // Chat does not depend on whose turn it is; it exists to measure push delay. A new line
        // waits until the previous one has come back.
        if (Now() >= nextChat_ && chatSent_ == 0) {
            nextChat_ = Now() + 20 + w_.random.Range(0, 20);
            chatSent_ = Now();
            JObjectPtr c = P();
            c->Add("type", 2);
            c->Add("msg", std::to_string(w_.random.Range(0, 30)));
            Req(Actions::DeskSendChat, c, &Bot::Ignore);
        }
        if (game_.CurPlayerIndex != mySeat_ || game_.Winner >= 0) return;
        GameState st = game_.Players[size_t(mySeat_)].State;
        if (st != GameState::Start && st != GameState::MyTurn) return;
        actionPending_ = true;
        // Thinking takes the set time plus a random part of up to about half of it: with 300 ms,
        // roughly 300 to 450 ms.
        Later(w_.options->thinkMs + w_.random.Range(0, w_.options->thinkMs / 2 + 1), &Bot::Act);
    }

    void Act() {
        actionPending_ = false;
        // Checked again because the game may have ended, a robot may have taken the seat or the
        // turn may have moved on during the thinking time.
        if (stage_ != Stage::Playing || robotForMe_ || game_.CurPlayerIndex != mySeat_) return;
        const auto& me = game_.Players[size_t(mySeat_)];
        if (me.State == GameState::Start) {
            // The server draws the face; the bot plays it when the answer brings it.
            JObjectPtr p = P();
            p->Add("dice", Rules::RollDice(DiceTable(Defines::NormalDices), w_.random));
            p->Add("useCheat", false);
            actionPending_ = true;
            Req(Actions::GameDice, p, &Bot::OnRolled);
        } else if (me.State == GameState::MyTurn) {
            int dice = me.CurDice;
            auto best = Rules::GetBestPiece(game_, mySeat_, dice);
            if (best.piece < 0) return Desync("no piece");
            // The move is applied to the mirror before the server has agreed. If the server
            // refuses it, OnActed calls Desync, and the resume replaces the mirror.
            auto move = Rules::Move(game_, best.piece);
            if (!move.ok) return Desync("own move");
            JObjectPtr p = P();
            p->Add("piece", best.piece);
            p->Add("dice", dice);
            actionPending_ = true;
            Req(Actions::GamePieceMove, p, &Bot::OnActed);
        }
    }

    // Applies the face from the answer to the mirror. An error answer skips that part and is dealt
    // with in OnActed, which also plans the next step after a good roll.
    void OnRolled(const JObjectPtr& r) {
        if (!r->ContainsKey(MsgKey::Error)) {
            JTokenPtr face = r->Get("EX.dice");
            if (!face || !face->IsNumber()) {
                actionPending_ = false;
                return Desync("roll without a face");
            }
            if (!Rules::Roll(game_, face->AsInt()).Accepted()) {
                actionPending_ = false;
                return Desync("own roll");
            }
        }
        OnActed(r);
    }

    void OnActed(const JObjectPtr& r) {
        actionPending_ = false;
        if (r->ContainsKey(MsgKey::Error)) {
            std::string e = r[MsgKey::Error]->OptString();
            if (!uncertain_) w_.tally.Error("refused: " + e);
            return Desync("refused");
        }
        // The same seat may still be on turn: after a roll there may be a piece to move, and after
        // a move the rules may grant another roll.
        MaybeAct();
    }

    // Runs a member function after a delay, using the single timer_. Setting a new expiry cancels
    // the wait before it, so at most one delayed step exists per bot, and the generation check
    // keeps a step planned on an old connection from running on a new one.
    void Later(int ms, void (Bot::*fn)()) {
        timer_.expires_after(std::chrono::milliseconds(ms));
        uint64_t gen = generation_;
        timer_.async_wait([self = shared_from_this(), fn, gen](beast::error_code ec) {
            if (ec || gen != self->generation_) return;
            (self.get()->*fn)();
        });
    }

    // ---- The end ----
    void Wrap() {
        // Both TimeUp and a delayed NextGame can lead here, so a second call must not send the
        // requests again.
        if (stage_ == Stage::Final || stage_ == Stage::Closed) return;
        // A drop from here on would cut off the closing requests and leave the bot without its
        // figures.
        dropTimer_.cancel();
        stage_ = Stage::Final;
        JObjectPtr q = P();
        q->Add("id", account);
        Req(Actions::UserGetUserInfo, q, &Bot::OnEndStats);
    }

    void OnEndStats(const JObjectPtr& r) {
        if (Failed(r, "user info")) return Finish();
        JObjectPtr s = r[MsgKey::Param]->AsObject();
        winEnd = s["win"]->AsLong();
        loseEnd = s["lose"]->AsLong();
        escapeEnd = s["escape"]->AsLong();
        // Logging in again on the same connection reads the balance without ending the session.
        JObjectPtr p = P();
        p->Add("pkgType", "bots");
        p->Add("id", account);
        p->Add("token", token_);
        Req(Actions::UserReconnect, p, &Bot::OnEndBalance);
    }

    void OnEndBalance(const JObjectPtr& r) {
        if (Failed(r, "final login")) return Finish();
        coinEnd = r[MsgKey::Param]["coin"]->AsLong();
        accounted = true;
        Finish();
    }

    // May be called more than once, but done_ lets only the first call count, or finishedBots
    // would reach the total too early. The last bot to finish stops the worker's io_context.
    void Finish() {
        if (done_) return;
        done_ = true;
        stage_ = Stage::Closed;
        timer_.cancel();
        dropTimer_.cancel();
        if (connected_) CloseSocket();
        if (++w_.finishedBots == int(w_.bots.size())) w_.io.stop();
    }

public:
    // Called when the time is up: bots between games finish now, the others after their game.
    void TimeUp() {
        if (stage_ == Stage::Waiting) {
            // Sent before Wrap, which moves the stage to Final. An error answer to the leave is
            // then tolerated by Ignore, as the table may already be gone.
            Req(Actions::DeskLeave, P(), &Bot::Ignore);
            Wrap();
        } else if (stage_ == Stage::Lobby) {
            Wrap();
        }
    }
    // Ends the bot at the hard end whatever it is doing. One that had not finished by itself
    // counts as an error.
    void HardStop() {
        if (!done_) w_.tally.Error("unfinished");
        Finish();
    }
    int Drops() const { return drops_; }
    int Takeovers() const { return takeovers_; }

private:
    struct Pending {
        double sent;
        OnResp cb;
        std::string action;
    };

    Worker& w_;
    int index_;
    // Optional so that each Connect can replace the stream; it is empty before the first one.
    std::optional<websocket::stream<beast::tcp_stream>> ws_;
    beast::flat_buffer buffer_;
    std::deque<std::string> out_;
    bool writing_ = false;
    bool connected_ = false;
    // Number of the current connection, raised both on connecting and on closing. Handlers keep
    // the value from when they were started and give up if it has changed.
    uint64_t generation_ = 0;
    // timer_ serves retries, reconnects and the delayed steps of Later, one at a time; dropTimer_
    // is separate so that these do not cancel the drop draws.
    asio::steady_timer timer_, dropTimer_;
    std::unordered_map<int32_t, Pending> pending_;
    int32_t lastId_ = 0;
    std::string curAction_;
    Stage stage_ = Stage::Connecting;
    std::string token_;
    bool statsRead_ = false;
    std::string deskId_;
    int mySeat_ = 0;
    int seats_ = 0;
    Rules::RulesState game_{};
    bool actionPending_ = false;
    bool robotForMe_ = false;
    // True while the mirror may differ from the server through no fault, after a take-over or a
    // resume; mismatches are then not counted. Only the start of a new game clears it.
    bool uncertain_ = false;
    bool resuming_ = false;
    bool done_ = false;
    double nextChat_ = 0;
    double chatSent_ = 0;
    int connectTries_ = 0;
    int drops_ = 0;
    int takeovers_ = 0;
};

// Body of a worker thread: schedules the staggered starts and a clock that ticks every 200 ms,
// then runs the event loop until the last bot has finished or the hard end has come.
void RunWorker(Worker& w) {
    auto guard = asio::make_work_guard(w.io);
    // Spread the logins so a few thousand clients do not arrive in one burst.
    for (size_t i = 0; i < w.bots.size(); ++i) {
        auto t = std::make_shared<asio::steady_timer>(w.io);
        t->expires_after(std::chrono::microseconds(int64_t(double(i) * w.rampStep * 1e6)));
        // The handler holds its own timer `t`; without that the timer would be destroyed at the
        // end of the loop pass and the wait cancelled.
        t->async_wait([t, bot = w.bots[i]](beast::error_code) { bot->Start(); });
    }
    asio::steady_timer clock(w.io);
    bool timeUp = false;
    // Renews itself from its own handler, so the loop does not run out of work. The handlers refer
    // to local variables, which is valid because run() below does not return before the loop has
    // stopped.
    std::function<void()> tick = [&] {
        clock.expires_after(std::chrono::milliseconds(200));
        clock.async_wait([&](beast::error_code ec) {
            if (ec) return;
            double now = Now();
            // timeUp lets this happen on one tick only; bots in a game are left alone and notice
            // the time in NextGame.
            if (!timeUp && now >= w.endAt) {
                timeUp = true;
                for (auto& b : w.bots) b->TimeUp();
            }
            if (now >= w.hardEnd) {
                for (auto& b : w.bots) b->HardStop();
                w.io.stop();
                return;
            }
            tick();
        });
    };
    tick();
    guard.reset();
    w.io.run();
}

// Picks the value nearest to the wanted rank, without interpolation: for 10 values q=0.5 gives
// index 5 and q=0.99 index 9, the largest. An empty list gives 0. nth_element reorders the
// caller's vector.
float Percentile(std::vector<float>& v, double q) {
    if (v.empty()) return 0;
    size_t k = std::min(v.size() - 1, size_t(q * double(v.size() - 1) + 0.5));
    std::nth_element(v.begin(), v.begin() + long(k), v.end());
    return v[k];
}

int Usage() {
    std::cerr << "usage: ludo-bots --url ws://HOST:PORT/ --clients N --seconds T [--mode 0|1] [--bet B]\n"
                 "                 [--think-ms MS] [--drop-rate P] [--threads K] [--grace S] [--ramp S] [--db FILE]\n";
    return 2;
}

}  // namespace
}  // namespace ludo

int main(int argc, char** argv) {
    using namespace ludo;
    Options o;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // Takes the next argument as the option's value. If there is none it returns false, the
        // remaining comparisons fail as well, and the chain ends in Usage.
        auto value = [&](std::string& out) {
            if (i + 1 >= argc) return false;
            out = argv[++i];
            return true;
        };
        std::string v;
        try {
            if (a == "--url" && value(v)) {
                if (!ParseUrl(v, o)) return Usage();
            } else if (a == "--clients" && value(v)) {
                o.clients = std::stoi(v);
            } else if (a == "--seconds" && value(v)) {
                o.seconds = std::stod(v);
            } else if (a == "--mode" && value(v)) {
                o.mode = std::stoi(v);
            } else if (a == "--bet" && value(v)) {
                o.bet = std::stoi(v);
            } else if (a == "--think-ms" && value(v)) {
                o.thinkMs = std::stoi(v);
            } else if (a == "--drop-rate" && value(v)) {
                o.dropRate = std::stod(v);
            } else if (a == "--threads" && value(v)) {
                o.threads = std::stoi(v);
            } else if (a == "--grace" && value(v)) {
                o.grace = std::stod(v);
            } else if (a == "--ramp" && value(v)) {
                o.ramp = std::stod(v);
            } else if (a == "--db" && value(v)) {
                o.db = v;
            } else {
                return Usage();
            }
        } catch (const std::exception&) {
            // stoi and stod throw on text that is no number or is out of range.
            return Usage();
        }
    }
    if (o.clients < 1 || o.seconds <= 0 || o.threads < 1 || (o.mode != 0 && o.mode != 1) || o.thinkMs < 0 ||
        o.dropRate < 0 || o.dropRate > 1)
        return Usage();
    o.runId = std::to_string(TimeSources::Unix().NowMs());

    rlimit lim{};
    // Each bot needs a socket, and the soft limit on open files is often lower than the number of
    // clients, so it is raised to the hard limit. A failure is not fatal here; connections beyond
    // the limit would show up as errors.
    if (getrlimit(RLIMIT_NOFILE, &lim) == 0) {
        lim.rlim_cur = lim.rlim_max;
        setrlimit(RLIMIT_NOFILE, &lim);
    }

    std::vector<std::unique_ptr<Worker>> workers;
    double start = Now();
    for (int t = 0; t < o.threads; ++t) {
        auto w = std::make_unique<Worker>();
        w->options = &o;
        w->random.Seed(TimeSources::Random().NextU64());
        w->endAt = start + o.seconds;
        w->hardEnd = start + o.seconds + o.grace;
        w->startAt = start;
        double ramp = o.ramp >= 0 ? o.ramp : o.clients / 500.0;
        // Each thread starts its own share of the bots over the full ramp: 1000 clients on 4
        // threads have a ramp of 2 s, which makes 8 ms between two starts on each thread, and 250
        // starts fill the 2 s.
        w->rampStep = ramp * o.threads / o.clients;
        boost::asio::ip::tcp::resolver r(w->io);
        boost::beast::error_code ec;
        w->endpoints = r.resolve(o.host, o.port, ec);
        if (ec) {
            std::cerr << "cannot resolve " << o.host << ":" << o.port << "\n";
            return 2;
        }
        workers.push_back(std::move(w));
    }
    for (int i = 0; i < o.clients; ++i) {
        // Dealt out in turn, so 10 clients on 4 threads give 3, 3, 2 and 2. All bots must be in
        // place before the threads start, because Finish compares against the size of this list.
        Worker& w = *workers[size_t(i % o.threads)];
        w.bots.push_back(std::make_shared<Bot>(w, i));
    }
    std::vector<std::thread> threads;
    for (auto& w : workers) threads.emplace_back([&w] { RunWorker(*w); });
    // After the joins nothing else touches the workers, so the tallies and bots can be read
    // without locks.
    for (auto& t : threads) t.join();
    // Runs until the last thread has ended, so it includes the time the final games took beyond
    // --seconds, and the request rate is an average over all of it.
    double elapsed = Now() - start;

    Tally all;
    int64_t drift = 0;
    std::unique_ptr<Storage> db;
    if (!o.db.empty()) {
        Storage::Options so;
        so.path = o.db;
        auto opened = Storage::Open(so);
        if (!opened) {
            std::cerr << "cannot open " << o.db << ": " << opened.Error() << "\n";
            // Counts as an error, so the exit status is 1, but the rest of the report is still
            // produced without the ledger check.
            all.Error("db");
        } else {
            db = std::move(opened).Value();
            drift += db->UnbalancedAccounts();
        }
    }
    int drops = 0, takeovers = 0;
    for (auto& w : workers) {
        all.reqMs.insert(all.reqMs.end(), w->tally.reqMs.begin(), w->tally.reqMs.end());
        all.reqAt.insert(all.reqAt.end(), w->tally.reqAt.begin(), w->tally.reqAt.end());
        all.pushMs.insert(all.pushMs.end(), w->tally.pushMs.begin(), w->tally.pushMs.end());
        all.requests += w->tally.requests;
        all.errors += w->tally.errors;
        all.games.insert(w->tally.games.begin(), w->tally.games.end());
        for (auto& [k, n] : w->tally.errorKinds) all.errorKinds[k] += n;
        for (auto& [k, v] : w->tally.byAction) all.byAction[k].insert(all.byAction[k].end(), v.begin(), v.end());
        for (auto& b : w->bots) {
            drops += b->Drops();
            takeovers += b->Takeovers();
            if (!b->accounted) continue;
            int64_t wins = b->winEnd - b->winStart;
            int64_t games = wins + (b->loseEnd - b->loseStart) + (b->escapeEnd - b->escapeStart);
            // Uses the bot's latest table size; a bot that never saw a game start falls back to 4
            // seats in mode 1 and 2 in mode 0.
            int64_t seats = b->seatsPerGame ? b->seatsPerGame : (o.mode == 1 ? 4 : 2);
            // Each game costs one bet, and a win pays the bets of all seats. With bet 50, 4 seats,
            // 10 games and 3 wins this is 3*50*4 - 10*50 = 100 coins gained.
            int64_t expected = wins * o.bet * seats - games * o.bet;
            // Absolute values are summed so that one bot's surplus cannot hide another's shortage.
            drift += std::llabs((b->coinEnd - b->coinStart) - expected);
            if (db) {
                auto rec = db->Load(b->account);
                // The stored balance must equal the one the server last reported to the bot. An
                // account that cannot be loaded adds 1, which is enough to make the run fail.
                drift += rec ? std::llabs(rec->coin - b->coinEnd) : 1;
            }
        }
    }
    for (auto& [k, n] : all.errorKinds) std::cerr << "error " << k << ": " << n << "\n";
    // The answer times by 30-second window, to tell the login rush from the steady game.
    std::map<int, std::vector<float>> windows;
    // An answer after 47 s falls into window 1, printed as 30-60s. This has to run before
    // Percentile is applied to all.reqMs, which reorders that vector and breaks its pairing with
    // reqAt.
    for (size_t i = 0; i < all.reqMs.size() && i < all.reqAt.size(); ++i)
        windows[int(all.reqAt[i] / 30)].push_back(all.reqMs[i]);
    for (auto& [wnd, v] : windows)
        std::cerr << "window " << wnd * 30 << "-" << wnd * 30 + 30 << "s n=" << v.size()
                  << " p50_ms=" << Percentile(v, 0.5) << " p99_ms=" << Percentile(v, 0.99) << "\n";
    for (auto& [k, v] : all.byAction)
        std::cerr << "latency " << k << " n=" << v.size() << " p50_ms=" << Percentile(v, 0.5)
                  << " p99_ms=" << Percentile(v, 0.99) << "\n";
    if (drops) std::cerr << "drops=" << drops << "\n";
    if (takeovers) std::cerr << "robot take-overs=" << takeovers << "\n";
    std::printf("clients=%d seconds=%.1f games=%zu req_per_s=%.0f p50_ms=%.2f p99_ms=%.2f push_p99_ms=%.2f errors=%llu "
                "balance_drift=%lld\n",
                o.clients, elapsed, all.games.size(), double(all.requests) / std::max(elapsed, 1e-9),
                Percentile(all.reqMs, 0.5), Percentile(all.reqMs, 0.99), Percentile(all.pushMs, 0.99),
                (unsigned long long)all.errors, (long long)drift);
    std::fflush(stdout);
    // Status 1 means errors or drift; 2 is used earlier for a bad command line or a host that
    // cannot be resolved.
    return all.errors || drift ? 1 : 0;
}
