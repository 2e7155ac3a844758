/*
 * Runs the online game's server logic between a Transport and a Storage: it logs accounts in,
 * seats players at tables and passes their moves on. OnMessage meters and parses a message,
 * Dispatch picks the handler by action name, and the handlers reply through Answer or Refuse.
 * conns_ and players_ refer to each other by connection id and account id, and Attach and Detach
 * keep the two in step. Tables and players that go during an event are noted in closedTables_ and
 * maybeGone_, and AfterEvent removes them once the handler is done with them. Tick drives the
 * timers, the sweep of silent connections and the status line.
 */
#include "server/core/GameServer.h"

#include <arpa/inet.h>

#include <algorithm>
#include <cmath>

#include "foundation/log/Log.h"
#include "foundation/text/PlayerText.h"
#include "foundation/time/TimeSource.h"
#include "game/rules/Defines.h"
#include "online/protocol/Actions.h"
#include "server/core/AccountToken.h"
#include "server/core/DiceStats.h"
#include "server/core/SessionToken.h"
#include "server/core/Wire.h"
#include "server/services/grant/RewardGrant.h"

namespace ludo {
namespace {

double Now() { return TimeSources::Clock().Now(); }

// An avatar is held as a number or a string and goes out as the same JSON kind.
JTokenPtr AvatarJson(const Avatar& a) {
    if (auto* i = std::get_if<int64_t>(&a)) return JToken::Create(*i);
    return JToken::Create(std::get<std::string>(a));
}

// A device id or provider user id: printable ASCII of bounded length.
bool PlainId(std::string_view s, size_t maxLen) {
    if (s.empty() || s.size() > maxLen) return false;
    // The range starts just after the space, so an id with a blank in it is refused.
    for (unsigned char c : s)
        if (c < 0x21 || c > 0x7e) return false;
    return true;
}

// A strict read of a string member; nothing when absent or of another kind.
std::optional<std::string> Text(const JObjectPtr& o, std::string_view key) {
    JTokenPtr t = o->Find(key);
    if (!t) return std::nullopt;
    return t->GetString();
}

// A strict read of a whole number that fits 32 bits. Anything else gives nothing, so 3000000000 is
// refused rather than wrapped.
std::optional<int32_t> Int(const JObjectPtr& o, std::string_view key) {
    JTokenPtr t = o->Find(key);
    if (!t || !t->IsNumber()) return std::nullopt;
    auto v = t->GetLong();
    if (!v || *v < INT32_MIN || *v > INT32_MAX) return std::nullopt;
    // Integers only: 2.5 is not a die face.
    auto d = t->GetDouble();
    if (d && std::floor(*d) != *d) return std::nullopt;
    return int32_t(*v);
}

std::optional<bool> Bool(const JObjectPtr& o, std::string_view key) {
    JTokenPtr t = o->Find(key);
    if (!t) return std::nullopt;
    return t->GetBool();
}

// The bet must equal one of the listed stakes; an amount between two of them is refused.
bool IsStake(int64_t bet) {
    return std::find(Defines::BetCoins.begin(), Defines::BetCoins.end(), bet) != Defines::BetCoins.end();
}

// The key limits per client address count against: an IPv4 address, or the /64 network of an IPv6
// address (one subscriber usually holds a whole /64). `remote` is "address:port" as the socket layer
// writes it (IPv6 with or without brackets), or a name without a port.
std::string ClientAddress(std::string_view remote) {
    std::string host(remote);
    // Cutting at the last colon keeps the inner colons of an IPv6 host. Brackets left around it
    // are stripped next, and a name without a colon stays whole.
    if (size_t colon = host.rfind(':'); colon != std::string::npos) host.resize(colon);
    if (host.size() >= 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
    unsigned char v6[16];
    if (inet_pton(AF_INET6, host.c_str(), v6) != 1) return host;
    static const unsigned char kMapped[12] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xff, 0xff};
    char text[INET6_ADDRSTRLEN];
    // An IPv4 address in its IPv6-mapped form goes back to plain IPv4, so a client has one key
    // however the socket reports it.
    if (std::equal(v6, v6 + 12, kMapped)) return inet_ntop(AF_INET, v6 + 12, text, sizeof text) ? text : host;
    // Clearing the last 8 bytes keeps the first 64 bits, so addresses that differ only in the host
    // part share a key.
    std::fill(v6 + 8, v6 + 16, 0);
    return inet_ntop(AF_INET6, v6, text, sizeof text) ? std::string(text) + "/64" : host;
}

}  // namespace

// With guestAccountsPerHour at 0 or below, Online skips the guest limit; the max only gives the
// limiter a count of at least one in that case.
GameServer::GameServer(const ServerConfig& config, Storage& storage, const ServerTexts& texts, Transport& transport)
    : config_(config),
      storage_(storage),
      texts_(texts),
      transport_(transport),
      newGuests_(std::max(1, config.guestAccountsPerHour), 3600),
      joinFailsByAccount_(config.joinFailLimit, config.joinFailWindow),
      joinFailsByAddress_(config.joinFailAddressLimit, config.joinFailWindow) {}

GameServer::~GameServer() {
    // Tables cancel their timers and call back into the server while they go.
    for (auto& [id, t] : tables_) closedTables_.push_back(std::move(t));
    // The map now holds moved-from pointers. It is emptied before the tables are destroyed, so a
    // table that calls back meanwhile finds no null entry.
    tables_.clear();
    closedTables_.clear();
}

// The running totals are kept in counters_; the three sizes are read from the maps at the time of
// the call.
GameServer::Counters GameServer::GetCounters() const {
    Counters c = counters_;
    c.connections = conns_.size();
    c.players = players_.size();
    c.tables = tables_.size();
    return c;
}

// Null both for an account without a player entry and for a player who sits at no table.
const Table* GameServer::TableOf(int64_t account) const {
    auto it = players_.find(account);
    return it == players_.end() ? nullptr : it->second.table;
}

const Table* GameServer::FindTable(std::string_view id) const {
    auto it = tables_.find(id);
    return it == tables_.end() ? nullptr : it->second.get();
}

// ---- Connections -------------------------------------------------------------------------------

bool GameServer::OnOpen(ConnId id, std::string_view remote) {
    // A refused connection leaves no entry, so later events with its id find nothing and are
    // ignored.
    if (int(conns_.size()) >= config_.maxConnections) {
        Log::Info("conn refused id=" + std::to_string(id) + " remote=" + std::string(remote) + " reason=full");
        return false;
    }
    Connection c;
    c.id = id;
    c.remote = std::string(remote);
    c.address = ClientAddress(remote);
    c.openedAt = c.lastRecv = c.tokensAt = Now();
    // The bucket starts full: a new connection may send rateBurst messages at once.
    c.tokens = config_.rateBurst;
    conns_.emplace(id, std::move(c));
    Log::Info("conn open id=" + std::to_string(id) + " remote=" + std::string(remote));
    return true;
}

// Handles a connection that has already ended. Unlike Drop it does not call transport_.Close, and
// it runs AfterEvent itself.
void GameServer::OnClose(ConnId id) {
    auto it = conns_.find(id);
    if (it == conns_.end()) return;
    double began = Now();
    Log::Info("conn closed id=" + std::to_string(id) + " account=" + std::to_string(it->second.account));
    Detach(it->second);
    conns_.erase(it);
    AfterEvent();
    if (Now() - began > slowest_) {
        slowest_ = Now() - began;
        slowestWhat_ = "close";
    }
}

// Ends a connection from the server's side. It does not run AfterEvent, so the caller must do so
// when finished; Sweep leaves that to Tick. References to the Connection are invalid after this
// call.
void GameServer::Drop(ConnId id, std::string_view reason) {
    auto it = conns_.find(id);
    if (it == conns_.end()) return;
    ++counters_.drops;
    Log::Info("conn dropped id=" + std::to_string(id) + " account=" + std::to_string(it->second.account) +
              " reason=" + std::string(reason));
    Detach(it->second);
    conns_.erase(it);
    transport_.Close(id);
}

// Unties a connection from its account. The player entry is touched only if it still names this
// connection, so an old connection going away cannot disconnect a newer one.
void GameServer::Detach(Connection& c) {
    int64_t account = c.account;
    c.account = 0;
    if (!account) return;
    auto it = players_.find(account);
    if (it == players_.end() || it->second.conn != c.id) return;
    it->second.conn = 0;
    if (Table* t = it->second.table) t->Disconnected(account);
    // Only noted here, because the table may still hold the seat. AfterEvent erases the entry if
    // it then has neither connection nor table.
    maybeGone_.push_back(account);
}

// Text for an account without a connection is dropped, not queued. A player who returns during a
// game gets the whole desk from LoginAnswer instead.
void GameServer::SendTo(int64_t account, const std::string& text) {
    auto it = players_.find(account);
    if (it == players_.end() || !it->second.conn) return;
    transport_.Send(it->second.conn, text);
}

void GameServer::OnMessage(ConnId id, std::string_view text) {
    double began = Now();
    // The destructor records the time taken whichever return ends OnMessage. The label stays
    // "message" until the action name is known.
    struct Timed {
        GameServer& s;
        double began;
        std::string what = "message";
        ~Timed() {
            double took = Now() - began;
            if (took > s.slowest_) {
                s.slowest_ = took;
                s.slowestWhat_ = what;
            }
        }
    } timed{*this, began};
    auto it = conns_.find(id);
    if (it == conns_.end()) return;  // dropped or killed: whatever it still sends is ignored
    // Valid only while the entry is in conns_: after the Drop calls below, c must not be used.
    Connection& c = it->second;
    ++counters_.messages;
    double now = Now();
    c.lastRecv = now;
    c.probed = false;
    // A token bucket. With a rate of 5 per second and a burst of 20, an empty bucket holds 2.5
    // tokens after half a second and is full after four.
    c.tokens = std::min(config_.rateBurst, c.tokens + (now - c.tokensAt) * config_.ratePerSecond);
    c.tokensAt = now;
    if (c.tokens < 1) {
        Drop(id, "rate");
        AfterEvent();
        return;
    }
    c.tokens -= 1;
    // The rate and size checks come before the parse, so a message over either limit costs no
    // parsing.
    if (text.size() > size_t(config_.maxMessageBytes)) {
        Drop(id, "size");
        AfterEvent();
        return;
    }
    // Text that is not JSON, or whose root is not an object, leaves msg null. It is counted and
    // the connection stays open.
    JObjectPtr msg;
    try {
        JTokenPtr root = JToken::Parse(text);
        if (root) msg = root->GetObject();
    } catch (const JsonException&) {
    }
    if (!msg) {
        ++counters_.badMessages;
        return;
    }
    // A JsonException thrown while the request is read or handled is counted, and AfterEvent still
    // runs below.
    try {
        auto kind = Text(msg, MsgKey::Kind);
        if (!kind) {
            ++counters_.badMessages;
            return;
        }
        // A ping gets its own param back and needs no login.
        if (*kind == MsgKind::Ping) {
            transport_.Send(id, Wire::Pong(msg->Find(MsgKey::Param)));
            return;
        }
        if (*kind != MsgKind::Req) return;  // pushes, answers and probes' answers need nothing
        auto reqId = Int(msg, MsgKey::ID);
        // Without a usable id no answer can be matched to the request, so the message is only
        // counted. Once the id is known, a missing action or a wrong param is answered with
        // BadRequest.
        if (!reqId) {
            ++counters_.badMessages;
            return;
        }
        auto action = Text(msg, MsgKey::Action);
        JTokenPtr p = msg->Find(MsgKey::Param);
        // An absent param becomes an empty object, so handlers read r.param without a null check.
        JObjectPtr param = p ? p->GetObject() : JObject::New();
        if (!action || !param) {
            ++counters_.badMessages;
            transport_.Send(id, Wire::Fail(*reqId, texts_.Error(Err::BadRequest)));
            return;
        }
        timed.what = *action;
        Dispatch(c, *reqId, *action, param);
    } catch (const JsonException&) {
        ++counters_.badMessages;
    }
    AfterEvent();
}

// Due timers run first, then the sweep, then the clean-up. Status comes last, so the time this
// tick took can still appear in the line it prints.
void GameServer::Tick() {
    double now = Now();
    timers_.RunDue(now);
    if (now >= nextSweep_) {
        // Counted from now and not from the old due time, so a long pause is followed by one
        // sweep, not by a series of them.
        nextSweep_ = now + 1;
        Sweep(now);
    }
    AfterEvent();
    if (Now() - now > slowest_) {
        slowest_ = Now() - now;
        slowestWhat_ = "timers";
    }
    if (now >= nextStatus_) Status(now);
}

// One line a minute for operators: load and the longest the thread was busy with one event.
void GameServer::Status(double now) {
    // While nextStatus_ is 0 there is no past minute to report, so the first call only sets the
    // marks for the next one.
    if (nextStatus_ > 0) {
        int playing = 0;
        for (auto& [id, t] : tables_)
            if (t->GetPhase() == Table::Phase::Playing) ++playing;
        Log::Info("status conns=" + std::to_string(conns_.size()) + " players=" + std::to_string(players_.size()) +
                  " tables=" + std::to_string(tables_.size()) + " playing=" + std::to_string(playing) +
                  " msgs=" + std::to_string(counters_.messages - statusMessages_) +
                  " slowest_ms=" + std::to_string(int(slowest_ * 1000)) + " slowest=" + slowestWhat_);
    }
    // Kept so that the next line shows the messages since this one, not the running total.
    statusMessages_ = counters_.messages;
    newGuests_.Prune(now);
    joinFailsByAccount_.Prune(now);
    joinFailsByAddress_.Prune(now);
    slowest_ = 0;
    nextStatus_ = now + 60;
}

// nextStatus_ is left out on purpose-free grounds of timing: the sweep is due about once a second,
// and Tick checks the status then.
double GameServer::NextDue() { return std::min(timers_.NextDue(), nextSweep_); }

void GameServer::Sweep(double now) {
    // Collected first and dropped after the loop, because Drop erases from conns_ and would upset
    // the iteration.
    std::vector<std::pair<ConnId, const char*>> drop;
    for (auto& [id, c] : conns_) {
        double silent = now - c.lastRecv;
        if (silent >= config_.dropAfter) {
            drop.emplace_back(id, "silent");
        } else if (!c.account && now - c.openedAt >= config_.loginTimeout) {
            // Counted from the opening, so pings alone do not keep a connection without an
            // account.
            drop.emplace_back(id, "no-login");
        } else if (silent >= config_.probeAfter && !c.probed) {
            // One probe for each silence; the next message clears the flag. With probeAfter 20 and
            // dropAfter 60, a quiet connection is pinged once at about 20 seconds and dropped at
            // about 60.
            c.probed = true;
            transport_.Send(id, Wire::Ping(TimeSources::Unix().NowMs()));
        }
    }
    for (auto& [id, why] : drop) Drop(id, why);
}

// Ends an event: runs due timers, then frees what the event left behind. No Player or Table
// pointer taken earlier may be used after it, since either may be gone.
void GameServer::AfterEvent() {
    // Robots with no think time act on the spot.
    timers_.RunDue(Now());
    for (int64_t account : maybeGone_) {
        auto it = players_.find(account);
        // Checked again at this point, because a noted account may have reconnected or may still
        // hold a seat. An account noted twice is simply not found the second time.
        if (it != players_.end() && !it->second.conn && !it->second.table) players_.erase(it);
    }
    maybeGone_.clear();
    closedTables_.clear();
}

// ---- Requests ----------------------------------------------------------------------------------

void GameServer::Answer(const Request& r, const JTokenPtr& result, const JObjectPtr& extra) {
    transport_.Send(r.conn, Wire::Ok(r.id, result, extra));
}

// Sends the error text for errKey. A non-empty exAction adds an object with that "action" for the
// client; otherwise ex stays null.
void GameServer::Refuse(const Request& r, std::string_view errKey, std::string_view exAction) {
    JObjectPtr ex;
    if (!exAction.empty()) {
        ex = JObject::New();
        ex->Add("action", exAction);
    }
    transport_.Send(r.conn, Wire::Fail(r.id, texts_.Error(errKey), ex));
}

// Finds the player behind a request. On null the NotLoggedIn answer has already been sent, so the
// caller only returns. The pointer is for use within the current event.
GameServer::Player* GameServer::LoggedIn(const Request& r) {
    auto c = conns_.find(r.conn);
    if (c == conns_.end() || !c->second.account) {
        Refuse(r, Err::NotLoggedIn);
        return nullptr;
    }
    auto p = players_.find(c->second.account);
    if (p == players_.end()) {
        Refuse(r, Err::NotLoggedIn);
        return nullptr;
    }
    return &p->second;
}

// Compares the action with the known names in turn. The first three log a connection in; the other
// known actions require a login, checked through LoggedIn in their handler or in atTable.
void GameServer::Dispatch(Connection& c, int32_t id, const std::string& action, const JObjectPtr& param) {
    Request r{c.id, id, param};
    if (action == Actions::UserOnline) return Online(c, r);
    if (action == Actions::UserLogin) return AccountLogin(c, r);
    if (action == Actions::UserReconnect) return Reconnect(c, r);
    if (action == Actions::DeskJoin) return Join(r);
    if (action == Actions::DeskCreate) return Create(r);
    if (action == Actions::DeskJoinPrivate) return JoinPrivate(r);
    if (action == Actions::UserGetUserInfo) return GetUserInfo(r);
    if (action == Actions::UserEditInfo) return EditInfo(r);
    if (action == Actions::UserDiceStats) return DiceStatsOf(r);
    if (action == Actions::DeskDiceRecord) return DiceRecord(r);
    if (action == Actions::UserRedeemGrant) return RedeemGrant(r);

    // Sets p and returns the player's table. On null the refusal has already gone out, so the
    // branch just returns.
    auto atTable = [&](Player*& p) -> Table* {
        p = LoggedIn(r);
        if (!p) return nullptr;
        if (!p->table) Refuse(r, Err::NotAtTable);
        return p->table;
    };
    // A TableError holds an error key when the table refused and is empty on success.
    auto reply = [&](const TableError& e, const JTokenPtr& result = nullptr) {
        if (e)
            Refuse(r, *e);
        else
            Answer(r, result);
    };
    Player* p = nullptr;
    if (action == Actions::DeskLeave) {
        if (!(p = LoggedIn(r))) return;
        // Leaving while at no table is still answered as a success, so a client may repeat the
        // request.
        if (p->table) p->table->Leave(p->rec.id);
        return Answer(r, nullptr);
    }
    if (action == Actions::DeskChangeReady) {
        Table* t = atTable(p);
        if (!t) return;
        // The seed a client sends here follows the commitment its join answer showed.
        auto seed = ClientSeedOf(r);
        if (!seed) return;
        // An empty seed means that none was sent, and the seed the table has stays.
        if (!seed->empty()) t->SetClientSeed(p->rec.id, *seed);
        // A missing or non-boolean "ready" counts as true.
        return reply(t->ChangeReady(p->rec.id, Bool(param, "ready").value_or(true)));
    }
    if (action == Actions::DeskResume) {
        Table* t = atTable(p);
        if (!t) return;
        JObjectPtr desk = t->Resume(p->rec.id);
        if (!desk) return Refuse(r, Err::NoGame);
        // Answered before Settle, so whatever the table sends while settling follows the reply.
        Answer(r, desk);
        t->Settle();
        return;
    }
    if (action == Actions::DeskSendChat) {
        Table* t = atTable(p);
        if (!t) return;
        auto type = Int(param, "type");
        auto msg = Text(param, "msg");
        if (!type || !msg) return Refuse(r, Err::BadRequest);
        return reply(t->Chat(p->rec.id, *type, *msg));
    }
    if (action == Actions::DeskRematch || action == Actions::DeskAccept) {
        Table* t = atTable(p);
        if (!t) return;
        auto seed = ClientSeedOf(r);
        if (!seed) return;
        JObjectPtr desk;
        TableError e = action == Actions::DeskRematch ? t->Rematch(p->rec.id, &desk) : t->Accept(p->rec.id, &desk);
        // A client that sends no new seed keeps the one it sat down with.
        if (!e && !seed->empty()) t->SetClientSeed(p->rec.id, *seed);
        return reply(e, desk);
    }
    if (action == Actions::GameDice) return Dice(r);
    if (action == Actions::GamePieceMove) {
        Table* t = atTable(p);
        if (!t) return;
        auto piece = Int(param, "piece");
        auto dice = Int(param, "dice");
        if (!piece || !dice) return Refuse(r, Err::BadPiece);
        TableError e = t->PieceMove(p->rec.id, *piece, *dice);
        // A refused move returns before Settle; an accepted one is answered first, as in the
        // resume above.
        if (e) return Refuse(r, *e);
        Answer(r, nullptr);
        t->Settle();
        return;
    }
    if (action == Actions::GameStopRobot) {
        Table* t = atTable(p);
        if (!t) return;
        return reply(t->StopRobot(p->rec.id));
    }
    Refuse(r, Err::UnknownAction);
}

// ---- Login -------------------------------------------------------------------------------------

void GameServer::Online(Connection& c, const Request& r) {
    auto udid = Text(r.param, "udid");
    if (!udid || !PlainId(*udid, 128)) return Refuse(r, Err::LoginFailed);
    // Every new device id comes with the starting coins: one address may only make a few.
    bool limited = config_.guestAccountsPerHour > 0;
    // A device id that storage knows passes even when its address is over the limit. The limiter
    // is asked first, so this extra storage lookup happens only when it says no.
    if (limited && !newGuests_.Allows(c.address, Now()) && !storage_.Exists("guest", *udid)) {
        Log::Info("conn guest refused id=" + std::to_string(c.id) + " address=" + c.address + " reason=new-accounts");
        return Refuse(r, Err::TooManyAccounts);
    }
    std::string token = SessionToken::New();
    if (token.empty()) return Refuse(r, Err::ServerBusy);
    Storage::NewAccount fresh;
    fresh.name = texts_.GuestName(TimeSources::Random().Range(100000, 1000000));
    fresh.avatar = int64_t(TimeSources::Random().Range(1, texts_.AvatarCount() + 1));
    bool created = false;
    // Login finds the account of this device id or makes it from fresh, and created tells which.
    // Storage is given the hash; the token itself goes to the client in LoginAnswer.
    auto rec = storage_.Login("guest", *udid, fresh, SessionToken::Hash(token), &created);
    if (!rec) return Refuse(r, Err::ServerBusy);
    // Counted only when an account was really made, so repeated logins use up none of the
    // address's allowance.
    if (created && limited) newGuests_.Count(c.address, Now());
    Attach(c, r, *rec, token);
}

// Provider logins are taken only from the configured provider, with a token it signed for this
// account id (AccountToken); the provider's own session token cannot be checked from here.
void GameServer::AccountLogin(Connection& c, const Request& r) {
    JTokenPtr dataTok = r.param->Find("data");
    JObjectPtr data = dataTok ? dataTok->GetObject() : nullptr;
    if (!data) return Refuse(r, Err::LoginFailed);
    auto type = Text(data, "type");
    if (!type || !PlainId(*type, 32)) return Refuse(r, Err::LoginFailed);
    // An empty accountProvider turns provider logins off altogether.
    if (config_.accountProvider.empty() || *type != config_.accountProvider) {
        Log::Info("conn login refused id=" + std::to_string(c.id) + " reason=provider");
        return Refuse(r, Err::LoginFailed);
    }
    // The provider's user id; providers name it differently.
    std::optional<std::string> user;
    // The first key holding a string or a number readable as a long wins. A number becomes decimal
    // text, so 42 and "42" name the same user.
    for (std::string_view key : {"openid", "uid", "id"}) {
        JTokenPtr t = data->Find(key);
        if (!t) continue;
        if (t->IsString())
            user = t->AsString();
        else if (t->IsNumber() && t->GetLong())
            user = std::to_string(*t->GetLong());
        if (user) break;
    }
    if (!user || !PlainId(*user, 128)) return Refuse(r, Err::LoginFailed);
    // When an appId is configured, a missing appid is refused like a wrong one.
    if (!config_.appId.empty() && Text(data, "appid").value_or("") != config_.appId)
        return Refuse(r, Err::LoginFailed);
    auto providerToken = Text(data, "token");
    // The token is verified against the user id found above; a missing token counts as malformed
    // without a call to Verify.
    AccountToken::Check check = providerToken ? AccountToken::Verify(config_.accountSecret, *user, *providerToken,
                                                                     TimeSources::Unix().NowSeconds())
                                              : AccountToken::Check::Malformed;
    if (check != AccountToken::Check::Ok) {
        // Indexed by the Check value, so the order must follow that enum.
        static constexpr const char* kWhy[] = {"ok", "token-malformed", "token-signature", "token-expired"};
        Log::Info("conn login refused id=" + std::to_string(c.id) + " reason=" + kWhy[int(check)]);
        return Refuse(r, Err::LoginFailed);
    }
    std::string token = SessionToken::New();
    if (token.empty()) return Refuse(r, Err::ServerBusy);
    Storage::NewAccount fresh;
    auto name = Text(data, "name");
    if (!name) name = Text(data, "nickname");
    // The provider's name is only a suggestion: if it is missing, empty after cleaning or too
    // long, a generated name is used and the login goes on.
    std::string shown = name ? PlayerText::Clean(*name) : std::string();
    if (!shown.empty() && PlayerText::Length(shown) <= size_t(texts_.NameMaxChars()))
        fresh.name = shown;
    else
        fresh.name = texts_.AccountName(TimeSources::Random().Range(100000, 1000000));
    fresh.avatar = int64_t(TimeSources::Random().Range(1, texts_.AvatarCount() + 1));
    // The "acct:" kind with the provider's name keeps these user ids apart from guest device ids,
    // even where the texts are equal.
    auto rec = storage_.Login("acct:" + *type, *user, fresh, SessionToken::Hash(token));
    if (!rec) return Refuse(r, Err::ServerBusy);
    Attach(c, r, *rec, token);
}

// Logs in with the id and token of an earlier login. The token's form is checked before storage is
// asked, and the same token goes back in the answer. Each failure gives TokenInvalid, so the reply
// does not tell which check failed.
void GameServer::Reconnect(Connection& c, const Request& r) {
    auto id = Int(r.param, "id");
    auto token = Text(r.param, "token");
    if (!id || !token || !SessionToken::WellFormed(*token) || !storage_.TokenMatches(*id, SessionToken::Hash(*token)))
        return Refuse(r, Err::TokenInvalid);
    auto rec = storage_.Load(*id);
    if (!rec) return Refuse(r, Err::TokenInvalid);
    Attach(c, r, *rec, *token);
}

// The common end of the three logins: it ties connection and player together, puts out an older
// connection of the account and answers.
void GameServer::Attach(Connection& c, const Request& r, const AccountRecord& rec, const std::string& token) {
    // A connection may log in again as another account; the former one is then released as if its
    // connection had been lost.
    if (c.account && c.account != rec.id) Detach(c);
    // The entry may already exist, for instance for a seated player who lost the connection. It
    // keeps its table and takes over the record just read.
    auto [it, fresh] = players_.try_emplace(rec.id);
    Player& p = it->second;
    p.rec = rec;
    if (p.conn && p.conn != c.id) {
        // One session per account: the other connection is told why and let go, without
        // counting as a lost connection for the seat this one takes over.
        ConnId old = p.conn;
        auto oc = conns_.find(old);
        if (oc != conns_.end()) oc->second.account = 0;
        transport_.Send(old, Wire::Kill(texts_.KillElsewhere()));
        Log::Info("conn killed id=" + std::to_string(old) + " account=" + std::to_string(rec.id) +
                  " reason=elsewhere");
        // Erased before Close, so an OnClose for the old id finds no entry and changes nothing.
        conns_.erase(old);
        transport_.Close(old);
        p.conn = 0;
        // A seat in a waiting or finished room belongs to the screen that is gone.
        if (p.table && p.table->GetPhase() != Table::Phase::Playing) p.table->Leave(rec.id);
    }
    p.conn = c.id;
    c.account = rec.id;
    // Leave above can clear p.table through SeatReleased, so it is read again here.
    if (p.table) p.table->Reconnected(rec.id);
    Log::Info("conn login id=" + std::to_string(c.id) + " account=" + std::to_string(rec.id));
    Answer(r, LoginAnswer(p, token));
}

// The desk is added only when the player's table is in play, so that a returning client can go on
// with the game from this one answer.
JObjectPtr GameServer::LoginAnswer(const Player& p, const std::string& token) const {
    JObjectPtr o = JObject::New();
    o->Add("token", token);
    o->Add("coin", p.rec.coin);
    o->Add("diamond", p.rec.diamond);
    o->Add("id", p.rec.id);
    o->Add("name", p.rec.name);
    o->Add("avatar", AvatarJson(p.rec.avatar));
    o->Add("exp", p.rec.exp);
    o->Add("vip", p.rec.vip);
    o->Add("country", p.rec.country);
    if (p.table && p.table->GetPhase() == Table::Phase::Playing)
        o->Add("desk", JTokenPtr(p.table->DeskJson(p.table->SeatOf(p.rec.id))));
    return o;
}

// ---- Lobby -------------------------------------------------------------------------------------

SeatProfile GameServer::ProfileOf(const Player& p) const {
    SeatProfile s;
    s.account = p.rec.id;
    // Names stored before names were checked may still hold controls; others see them cleaned.
    s.name = PlayerText::Clean(p.rec.name);
    s.avatar = p.rec.avatar;
    s.exp = p.rec.exp;
    s.vip = p.rec.vip;
    s.country = p.rec.country;
    return s;
}

// Makes sure the player sits nowhere. A waiting or finished table is left, while a running game
// refuses the request, and false means the refusal was sent. Callers use it after their own
// checks, so a bad request does not cost the present seat.
bool GameServer::FreeForNewTable(Player& p, int64_t account, const Request& r) {
    if (!p.table) return true;
    if (p.table->GetPhase() == Table::Phase::Playing) {
        Refuse(r, Err::AlreadyPlaying);
        return false;
    }
    p.table->Leave(account);
    return true;
}

// Gives an empty string when no seed was sent, the normalised seed when it is valid, and nothing
// when it is malformed; BadRequest has then been sent.
std::optional<std::string> GameServer::ClientSeedOf(const Request& r) {
    JTokenPtr t = r.param->Find("clientSeed");
    if (!t) return std::string();
    auto text = t->GetString();
    if (!text || !FairDice::IsClientSeed(*text)) {
        Refuse(r, Err::BadRequest);
        return std::nullopt;
    }
    return FairDice::NormalClientSeed(*text);
}

void GameServer::SeatAt(Table& t, Player& p, const Request& r, std::string clientSeed) {
    int seat = t.Sit(ProfileOf(p), std::move(clientSeed));
    // A negative seat means that Sit refused. p.table is set only afterwards, so the player is not
    // left pointing at a table without a seat.
    if (seat < 0) return Refuse(r, Err::RoomFull);
    p.table = &t;
    Answer(r, t.DeskJson(seat));
}

void GameServer::Join(const Request& r) {
    Player* p = LoggedIn(r);
    if (!p) return;
    auto mode = Int(r.param, "mode");
    auto bet = Int(r.param, "bet");
    if (!mode || (*mode != int(OnlineGameMode::Rank2) && *mode != int(OnlineGameMode::Rank4)))
        return Refuse(r, Err::BadRequest);
    if (!bet || !IsStake(*bet)) return Refuse(r, Err::BadStake);
    auto seed = ClientSeedOf(r);
    if (!seed) return;
    if (p->rec.coin < *bet) return Refuse(r, Err::CoinPoor);
    int64_t account = p->rec.id;
    // Asking again for the same mode and stake while the table waits returns the present desk
    // instead of giving up the seat.
    if (Table* cur = p->table; cur && cur->GetPhase() == Table::Phase::Waiting && !cur->IsFriendRoom() &&
                               int(cur->Mode()) == *mode && cur->Bet() == *bet) {
        if (!seed->empty()) cur->SetClientSeed(account, *seed);
        return Answer(r, cur->DeskJson(cur->SeatOf(account)));
    }
    if (!FreeForNewTable(*p, account, r)) return;
    auto key = std::make_pair(*mode, int64_t(*bet));
    Table* t = nullptr;
    // Looked up after FreeForNewTable, because leaving a table may close it and take it out of
    // openRanked_. The map holds one table per mode and stake and does not own it; one that no
    // longer matches players is replaced below.
    auto open = openRanked_.find(key);
    if (open != openRanked_.end() && open->second->OpenForMatching()) t = open->second;
    if (!t) {
        // Ids above 10000000 have at least eight digits, so they cannot meet the six-digit room
        // numbers that share tables_.
        std::string id = std::to_string(10'000'000 + ++tableSerial_);
        int capacity = *mode == int(OnlineGameMode::Rank4) ? 4 : 2;
        auto table = std::make_unique<Table>(*this, id, OnlineGameMode(*mode), *bet, capacity, Now());
        t = table.get();
        tables_.emplace(id, std::move(table));
        openRanked_[key] = t;
    }
    SeatAt(*t, *p, r, std::move(*seed));
}

// Draws until the number is not in use. Adding 100000 keeps six digits: a draw of 0 gives 100000
// and 899999 gives 999999.
std::string GameServer::NewRoomNumber() {
    for (;;) {
        // A room number admits whoever knows it: it comes from the system's cryptographic generator,
        // not from the game's generator, whose robot dice and names players see.
        std::optional<int> n = SessionToken::RandomBelow(900000);
        std::string id = std::to_string(100000 + (n ? *n : TimeSources::Random().Range(0, 900000)));
        if (!tables_.count(id)) return id;
    }
}

// Opens a friend room for four and seats its maker first. The stake, seed and coins are checked
// before the old table is left.
void GameServer::Create(const Request& r) {
    Player* p = LoggedIn(r);
    if (!p) return;
    auto bet = Int(r.param, "bet");
    if (!bet || !IsStake(*bet)) return Refuse(r, Err::BadStake);
    auto seed = ClientSeedOf(r);
    if (!seed) return;
    if (p->rec.coin < *bet) return Refuse(r, Err::CoinPoor);
    if (!FreeForNewTable(*p, p->rec.id, r)) return;
    std::string id = NewRoomNumber();
    auto table = std::make_unique<Table>(*this, id, OnlineGameMode::Friend, *bet, 4, Now());
    Table* t = table.get();
    tables_.emplace(id, std::move(table));
    SeatAt(*t, *p, r, std::move(*seed));
}

void GameServer::JoinPrivate(const Request& r) {
    Player* p = LoggedIn(r);
    if (!p) return;
    int64_t account = p->rec.id;
    // Room numbers are short: wrong guesses are limited per account and per address, and once over
    // the limit no number is looked up, right or wrong, until older misses leave the window.
    std::string accountKey = std::to_string(account);
    // The entry must exist, since LoggedIn has just found this connection.
    const std::string& address = conns_.at(r.conn).address;
    double now = Now();
    if (!joinFailsByAccount_.Allows(accountKey, now) || !joinFailsByAddress_.Allows(address, now))
        return Refuse(r, Err::TooManyTries);
    std::optional<std::string> id = Text(r.param, "id");
    // The number is accepted as a string or as an integer.
    if (!id)
        if (auto n = Int(r.param, "id")) id = std::to_string(*n);
    auto it = id ? tables_.find(*id) : tables_.end();
    // Ranked tables and closed rooms count as misses and get the same answer as an unknown number,
    // so the reply does not tell them apart.
    if (it == tables_.end() || !it->second->IsFriendRoom() || it->second->Closed()) {
        joinFailsByAccount_.Count(accountKey, now);
        joinFailsByAddress_.Count(address, now);
        return Refuse(r, Err::NoSuchRoom, "joinDeskNull");
    }
    Table& t = *it->second;
    auto seed = ClientSeedOf(r);
    if (!seed) return;
    // A repeated request for the room the player already waits in returns the desk and keeps the
    // seat.
    if (p->table == &t && t.GetPhase() == Table::Phase::Waiting) {
        if (!seed->empty()) t.SetClientSeed(account, *seed);
        return Answer(r, t.DeskJson(t.SeatOf(account)));
    }
    // The refusals from here on do not count as misses, because the room number was right.
    if (!t.OpenForJoining()) return Refuse(r, Err::RoomStarted);
    if (t.IsFull()) return Refuse(r, Err::RoomFull);
    if (p->rec.coin < t.Bet()) return Refuse(r, Err::CoinPoor, "joinCoinPoor");
    // Leaving the old table may close it, but TableClosed keeps the object until AfterEvent, so t
    // stays valid even if it is that table.
    if (!FreeForNewTable(*p, account, r)) return;
    SeatAt(t, *p, r, std::move(*seed));
}

// Takes the table off the player's entry. The comparison keeps a late release by an old table from
// clearing a newer seat.
void GameServer::SeatReleased(Table& table, int64_t account) {
    auto it = players_.find(account);
    if (it == players_.end() || it->second.table != &table) return;
    it->second.table = nullptr;
    maybeGone_.push_back(account);
}

// Takes a table out of both maps without destroying it, since the call can come from the table's
// own code. AfterEvent frees it.
void GameServer::TableClosed(Table& table) {
    for (auto it = openRanked_.begin(); it != openRanked_.end();) {
        if (it->second == &table)
            it = openRanked_.erase(it);
        else
            ++it;
    }
    auto it = tables_.find(table.Id());
    if (it != tables_.end() && it->second.get() == &table) {
        closedTables_.push_back(std::move(it->second));
        tables_.erase(it);
    }
}

// Updates only the copy in memory. For an account without an entry there is nothing to do, as a
// login reads the record from storage.
void GameServer::BalanceChanged(int64_t account, const Balance& balance) {
    auto it = players_.find(account);
    if (it == players_.end()) return;
    it->second.rec.coin = balance.coin;
    it->second.rec.diamond = balance.diamond;
}

void GameServer::ExpChanged(int64_t account, int64_t exp) {
    auto it = players_.find(account);
    if (it != players_.end()) it->second.rec.exp = exp;
}

// diceSeeds_, when set, supplies the seed in place of FairDice's generator.
std::optional<FairDice::Seed> GameServer::NewDiceSeed(const std::string& table) {
    if (diceSeeds_) return diceSeeds_(table);
    return FairDice::NewSeed();
}

// ---- Dice --------------------------------------------------------------------------------------

// The server draws every face; a face the client names is not read. "cheat" (0..3) picks a paid cheat
// table when "useCheat" is set; without it the roll is an ordinary one and costs nothing.
void GameServer::Dice(const Request& r) {
    Player* p = LoggedIn(r);
    if (!p) return;
    Table* t = p->table;
    if (!t) return Refuse(r, Err::NotAtTable);
    int cheat = FairDice::NoCheat;
    if (Bool(r.param, "useCheat").value_or(false) && r.param->ContainsKey("cheat")) {
        auto choice = Int(r.param, "cheat");
        // An invalid choice refuses the roll instead of falling back to an ordinary one. With
        // "useCheat" but no "cheat" the roll is ordinary.
        if (!choice || !FairDice::IsCheat(*choice)) return Refuse(r, Err::BadRequest);
        cheat = *choice;
    }
    DiceAnswer answer;
    if (TableError e = t->Dice(p->rec.id, cheat, &answer)) return Refuse(r, *e);
    JObjectPtr ex = JObject::New();
    ex->Add("dice", answer.face);
    ex->Add("roll", answer.roll);
    if (answer.cheat != FairDice::NoCheat) ex->Add("cheat", answer.cheat);
    // The diamond figure is the result itself, while face and roll number travel in the extra
    // object. Settle follows the answer, so what it sends comes after the face.
    Answer(r, JToken::Create(answer.diamonds), ex);
    t->Settle();
}

// Computed from the stored counts at each request, and only for the player who asks.
void GameServer::DiceStatsOf(const Request& r) {
    Player* p = LoggedIn(r);
    if (!p) return;
    Answer(r, DiceStats::Of(storage_.DiceCountsOf(p->rec.id)).ToJson());
}

// The record of a finished game is public: its seed is revealed, and anyone may check it.
void GameServer::DiceRecord(const Request& r) {
    if (!LoggedIn(r)) return;
    auto game = Int(r.param, "game");
    if (!game) return Refuse(r, Err::BadRequest);
    auto dice = storage_.LoadDice(*game);
    if (!dice) return Refuse(r, Err::NoGame);
    Answer(r, FairDice::ToJson(DiceRecordOf(*dice)));
}

// ---- Rewards from the service platform ---------------------------------------------------------

// The service platform signs what it owes an account (a redeem code, a paid order) and the client
// hands it over here; the grant id is kept with the ledger, so a grant handed over again (the answer
// was lost, the client restarted) succeeds without paying twice.
void GameServer::RedeemGrant(const Request& r) {
    Player* p = LoggedIn(r);
    if (!p) return;
    if (config_.grantSecret.empty()) return Refuse(r, Err::GrantsOff);
    std::optional<RewardGrant> grant = RewardGrant::FromJson(r.param->Find("grant"));
    const std::string who = "grant refused account=" + std::to_string(p->rec.id);
    if (!grant) {
        Log::Info(who + " reason=malformed");
        return Refuse(r, Err::BadGrant);
    }
    RewardGrant::Check check = grant->Verify(config_.grantSecret, TimeSources::Unix().NowSeconds());
    // The account is compared only when Verify gives Ok, since until then the grant's fields prove
    // nothing.
    if (check == RewardGrant::Check::Ok && grant->account != p->rec.id) {
        Log::Info(who + " id=" + grant->id + " reason=account");
        return Refuse(r, Err::BadGrant);
    }
    // Expiry has its own error, so a client can tell it from a grant that is not accepted at all.
    if (check == RewardGrant::Check::Expired) return Refuse(r, Err::GrantExpired);
    if (check != RewardGrant::Check::Ok) {
        Log::Info(who + " id=" + grant->id + " reason=signature");
        return Refuse(r, Err::BadGrant);
    }
    // Starts from the balance in memory, so the answer has figures to show even if CreditGrant
    // leaves them as they are.
    Balance after{p->rec.coin, p->rec.diamond};
    bool credited = false;
    if (storage_.CreditGrant(grant->id, p->rec.id, grant->coins, grant->diamonds, &after, &credited) !=
        Storage::Outcome::Ok)
        return Refuse(r, Err::ServerBusy);
    // False for a grant paid earlier: the request still succeeds, but memory and log stay
    // untouched and the client sees it in "credited".
    if (credited) {
        BalanceChanged(p->rec.id, after);
        Log::Info("grant credited account=" + std::to_string(p->rec.id) + " id=" + grant->id +
                  " coins=" + std::to_string(grant->coins) + " diamonds=" + std::to_string(grant->diamonds));
    }
    JObjectPtr o = JObject::New();
    o->Add("coin", after.coin);
    o->Add("diamond", after.diamond);
    o->Add("credited", credited);
    Answer(r, o);
}

// ---- Profiles ----------------------------------------------------------------------------------

void GameServer::GetUserInfo(const Request& r) {
    if (!LoggedIn(r)) return;
    auto id = Int(r.param, "id");
    if (!id) return Refuse(r, Err::BadRequest);
    auto rec = storage_.Load(*id);
    if (!rec) return Refuse(r, Err::NoSuchPlayer);
    JObjectPtr o = JObject::New();
    o->Add("id", rec->id);
    o->Add("name", PlayerText::Clean(rec->name));
    o->Add("avatar", AvatarJson(rec->avatar));
    o->Add("exp", rec->exp);
    o->Add("country", rec->country);
    o->Add("vip", rec->vip);
    o->Add("win", rec->stats.win);
    o->Add("lose", rec->stats.lose);
    o->Add("escape", rec->stats.escape);
    o->Add("rank2Win", rec->stats.rank2Win);
    o->Add("rank4Win", rec->stats.rank4Win);
    o->Add("totalEarn", rec->stats.totalEarn);
    o->Add("pawnsCapture", rec->stats.pawnsCapture);
    Answer(r, o);
}

void GameServer::EditInfo(const Request& r) {
    Player* p = LoggedIn(r);
    if (!p) return;
    auto name = Text(r.param, "name");
    auto avatar = Int(r.param, "avatar");
    auto country = Int(r.param, "country");
    // The three members are required together; there is no partial edit.
    if (!name || !avatar || !country) return Refuse(r, Err::BadRequest);
    // A name is shown exactly as chosen, so one that cleaning would change is refused, not altered.
    bool nameOk = !name->empty() && PlayerText::Length(*name) <= size_t(texts_.NameMaxChars()) &&
                  PlayerText::Clean(*name) == *name;
    if (!nameOk) return Refuse(r, Err::BadName);
    // Avatars count from 1 and countries from 0: with ten of each, 10 is a valid avatar but not a
    // valid country.
    if (*avatar < 1 || *avatar > texts_.AvatarCount() || *country < 0 || *country >= texts_.CountryCount())
        return Refuse(r, Err::BadRequest);
    // Storage is written first, so after a failed write the record in memory is still unchanged.
    if (!storage_.UpdateProfile(p->rec.id, *name, int64_t(*avatar), *country)) return Refuse(r, Err::ServerBusy);
    p->rec.name = *name;
    p->rec.avatar = int64_t(*avatar);
    p->rec.country = *country;
    Answer(r, nullptr);
}

}  // namespace ludo
