// online_table_bench: one client through the real WsClient plays whole ranked games against a
// running ludo-server (robots fill the other seats) and reports how long a tap takes to be answered.
//
//   online_table_bench --url ws://127.0.0.1:PORT/ [--games N] [--frame-ms MS]
//
// "tap" is the moment Game.Dice is queued on the client; "ack" the moment its answer reaches the
// callback on the frame loop. With --frame-ms 0 the loop spins (the network and server figure);
// with 16 it sleeps like a 60 Hz frame loop, and a push's wait for its first frame is measured
// from the moment the previous frame ended (the push cannot have been handled sooner).
// Ends with "games=… rolls=… dice_p50_ms=… dice_p99_ms=… dice_max_ms=… push_frames_max=…".
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "foundation/log/Log.h"
#include "foundation/time/TimeSource.h"
#include "game/rules/ComputerPlayer.h"
#include "game/rules/Rules.h"
#include "online/protocol/Actions.h"
#include "online/ws/WsClient.h"

namespace ludo {
namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double, std::milli>(b - a).count();
}

double Pct(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, size_t(p * double(v.size())))];
}

struct Player {
    WsClient ws;
    Rules::RulesState game;
    int mySeat = -1;
    int seats = 0;
    bool playing = false;
    bool pending = false;
    bool failed = false;
    bool finished = false;
    bool inDesk = false;  // from the join until the game is over
    int gamesDone = 0;
    std::vector<double> diceMs;
    std::vector<double> pushFrames;  // frames between the end of the last frame and the push's handling
    Clock::time_point frameEnd = Clock::now();
    double frameMs = 0;

    JObjectPtr P() { return JObject::New(); }

    void Fail(const std::string& what, const RPCResp& r) {
        if (finished) return;  // requests still in flight when the run ends are not faults
        std::fprintf(stderr, "%s failed: %s\n", what.c_str(), r.Error.value_or("?").c_str());
        failed = true;
    }

    void Login() {
        JObjectPtr p = P();
        p->Add("pkgType", "bench");
        p->Add("udid", "bench-" + std::to_string(std::time(nullptr)));
        ws.Req(std::string(Actions::UserOnline), p, [this](const RPCResp& r) {
            if (r.Error) return Fail("login", r);
            Join();
        });
    }

    void Join() {
        inDesk = true;
        JObjectPtr p = P();
        p->Add("mode", 1);
        p->Add("bet", 50);
        ws.Req(std::string(Actions::DeskJoin), p, [this](const RPCResp& r) {
            if (r.Error) return Fail("join", r);
            JObjectPtr d = r.Ret->AsObject();
            mySeat = d["myPlayer"]["index"]->AsInt();
            seats = d["players"]->Count();
            JObjectPtr q = P();
            q->Add("ready", true);
            ws.Req(std::string(Actions::DeskChangeReady), q, [this](const RPCResp& a) {
                if (a.Error) Fail("ready", a);
            });
        });
    }

    void Push(std::string_view action, const OnRPCReq& fn) {
        ws.Router.Register(action, [this, fn](const RPCReqPtr& req) {
            if (frameMs > 0) pushFrames.push_back(Ms(frameEnd, Clock::now()) / frameMs);
            fn(req);
            Act();
        });
    }

    void Register() {
        Push(Pushes::DeskOnPlayerJoin, [this](const RPCReqPtr&) { if (!playing) ++seats; });
        Push(Pushes::DeskOnStart, [this](const RPCReqPtr& req) {
            int first = req->Param["index"]->AsInt();
            game = *Rules::NewGame(seats, first, 0);
            Rules::StartGame(game, first);
            playing = true;
        });
        auto dice = [this](const RPCReqPtr& req) { Rules::Roll(game, req->Param["dice"]->AsInt()); };
        Push(Pushes::GameOnDice, dice);
        Push(Pushes::GameOnRobotDice, dice);
        auto move = [this](const RPCReqPtr& req) { Rules::Move(game, req->Param["piece"]->AsInt()); };
        Push(Pushes::GameOnMovePiece, move);
        Push(Pushes::GameOnRobotMovePiece, move);
        Push(Pushes::DeskOnRobotStart, [this](const RPCReqPtr& req) {
            if (req->Param["index"]->AsInt() != mySeat) return;
            std::fprintf(stderr, "a robot took the seat (the bench was too slow to act)\n");
            failed = true;
        });
        for (auto a : {Pushes::GameOnTurnStart, Pushes::GameOnRobotTurnStart, Pushes::DeskOnChatMsg,
                       Pushes::DeskOnPlayerLeave, Pushes::DeskOnPlayerDisconnect})
            Push(a, [](const RPCReqPtr&) {});
        Push(Pushes::GameOnFinish, [this](const RPCReqPtr&) {
            playing = false;
            inDesk = false;
            ++gamesDone;
        });
    }

    void Act() {
        if (!playing || pending || game.CurPlayerIndex != mySeat || game.Winner >= 0) return;
        const auto& me = game.Players[size_t(mySeat)];
        if (me.State == GameState::Start) {
            JObjectPtr p = P();
            p->Add("dice", 1);
            p->Add("useCheat", false);
            pending = true;
            auto tap = Clock::now();
            ws.Req(std::string(Actions::GameDice), p, [this, tap](const RPCResp& r) {
                diceMs.push_back(Ms(tap, Clock::now()));
                pending = false;
                if (r.Error) return Fail("dice", r);
                Rules::Roll(game, r.Extra["dice"]->AsInt());
                Act();
            });
        } else if (me.State == GameState::MyTurn) {
            int face = me.CurDice;
            auto best = Rules::GetBestPiece(game, mySeat, face);
            Rules::Move(game, best.piece);
            JObjectPtr p = P();
            p->Add("piece", best.piece);
            p->Add("dice", face);
            pending = true;
            ws.Req(std::string(Actions::GamePieceMove), p, [this](const RPCResp& r) {
                pending = false;
                if (r.Error) return Fail("move", r);
                Act();
            });
        }
    }
};

int Run(int argc, char** argv) {
    std::string url = "ws://127.0.0.1:10020/";
    int games = 3;
    double frameMs = 0;
    for (int i = 1; i + 1 < argc; i += 2) {
        std::string k = argv[i];
        if (k == "--url") url = argv[i + 1];
        else if (k == "--games") games = std::atoi(argv[i + 1]);
        else if (k == "--frame-ms") frameMs = std::atof(argv[i + 1]);
        else {
            std::fprintf(stderr, "unknown option %s\n", k.c_str());
            return 2;
        }
    }
    Log::SetSink([](Log::Level, std::string_view) {});
    Player pl;
    pl.frameMs = frameMs;
    pl.ws.URL = url;
    pl.Register();
    pl.ws.OnConnected.Add([&pl] { pl.Login(); });
    pl.ws.Connect();
    auto deadline = Clock::now() + std::chrono::minutes(20);
    while (pl.gamesDone < games && !pl.failed && Clock::now() < deadline) {
        pl.ws.Update();
        if (!pl.inDesk && pl.gamesDone > 0) pl.Join();
        pl.frameEnd = Clock::now();
        if (frameMs > 0) std::this_thread::sleep_for(std::chrono::duration<double, std::milli>(frameMs));
        else std::this_thread::sleep_for(std::chrono::microseconds(50));
    }
    pl.finished = true;
    std::printf("games=%d rolls=%zu dice_p50_ms=%.3f dice_p99_ms=%.3f dice_max_ms=%.3f push_frames_max=%.2f\n",
                pl.gamesDone, pl.diceMs.size(), Pct(pl.diceMs, 0.5), Pct(pl.diceMs, 0.99),
                Pct(pl.diceMs, 1.0), Pct(pl.pushFrames, 1.0));
    return pl.failed ? 1 : 0;
}

}  // namespace
}  // namespace ludo

int main(int argc, char** argv) { return ludo::Run(argc, argv); }
