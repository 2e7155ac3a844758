// Whole games played by the rule functions alone: the server plays its robots and validates every
// roll and move with these, so a game must cost microseconds.
#include <benchmark/benchmark.h>

#include "foundation/time/TimeSource.h"
#include "game/rules/AutoPlay.h"

namespace {

using namespace ludo;
using namespace ludo::Rules;

void BM_WholeGame(benchmark::State& state) {
    const int players = static_cast<int>(state.range(0));
    SeededRandom random(12345);
    int64_t rolls = 0, games = 0, captures = 0;
    for (auto _ : state) {
        RulesState s = *NewGame(players, static_cast<int>(games % players));
        StartGame(s);
        GameSummary g = PlayGame(s, random);
        benchmark::DoNotOptimize(g);
        rolls += g.rolls;
        captures += g.captures;
        ++games;
    }
    state.SetItemsProcessed(games);  // items/s = games per second
    state.counters["rolls/game"] = static_cast<double>(rolls) / static_cast<double>(games);
    state.counters["captures/game"] = static_cast<double>(captures) / static_cast<double>(games);
    state.counters["rolls/s"] = benchmark::Counter(static_cast<double>(rolls), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_WholeGame)->Arg(4)->Arg(2)->Unit(benchmark::kMicrosecond);

// The same games through the calls the game server makes for a robot seat, one at a time, each
// with its own checks.
void BM_WholeGameByCalls(benchmark::State& state) {
    const int players = static_cast<int>(state.range(0));
    SeededRandom random(12345);
    int64_t games = 0;
    for (auto _ : state) {
        RulesState s = *NewGame(players, static_cast<int>(games % players));
        StartGame(s);
        while (s.Winner < 0) {
            RollOutcome roll = Roll(s, RollDice(Defines::NormalDices, random));
            if (!roll.Accepted()) break;
            if (roll.kind != RollKind::Choose) continue;
            BestPiece best = GetBestPiece(s, roll.player, roll.dice);
            benchmark::DoNotOptimize(Move(s, best.piece));
        }
        ++games;
    }
    state.SetItemsProcessed(games);
}
BENCHMARK(BM_WholeGameByCalls)->Arg(4)->Arg(2)->Unit(benchmark::kMicrosecond);

// One decision of the computer player in a busy mid-game position.
void BM_GetBestPiece(benchmark::State& state) {
    RulesState s = *NewGame(4);
    const int steps[] = {5, 20, 33, 0, 14, 40, 2, 0, 27, 8, 0, 51, 30, 45, 12, 0};
    BoardFromSteps(s, steps);
    int dice = 1;
    for (auto _ : state) {
        benchmark::DoNotOptimize(GetBestPiece(s, 0, dice));
        dice = dice % 6 + 1;
    }
}
BENCHMARK(BM_GetBestPiece);

}  // namespace

BENCHMARK_MAIN();
