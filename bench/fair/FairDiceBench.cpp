// Target: a server-drawn face, HMAC included, under 2 microseconds (BM_DrawFace).
#include <benchmark/benchmark.h>

#include "online/fair/FairDice.h"

namespace {

using namespace ludo;

FairDice::Seed BenchSeed() {
    FairDice::Seed s{};
    for (size_t i = 0; i < s.size(); ++i) s[i] = static_cast<unsigned char>(i * 13 + 5);
    return s;
}

const std::vector<std::string> kSeeds = {"0123456789abcdef0123456789abcdef", "", "fedcba9876543210fedcba9876543210",
                                         ""};

// What the server does for every roll: the next roll number's face from the table's prepared key.
void BM_DrawFace(benchmark::State& state) {
    FairDice::Drawer draw(BenchSeed(), "10000001", kSeeds);
    auto faces = FairDice::Faces(FairDice::NoCheat);
    int64_t roll = 0;
    for (auto _ : state) benchmark::DoNotOptimize(draw.Face(++roll, faces));
}
BENCHMARK(BM_DrawFace);

// A face drawn without a prepared key (a table's first roll pays this once).
void BM_DrawFaceFreshKey(benchmark::State& state) {
    auto faces = FairDice::Faces(2);
    int64_t roll = 0;
    for (auto _ : state) {
        FairDice::Drawer draw(BenchSeed(), "10000001", kSeeds);
        benchmark::DoNotOptimize(draw.Face(++roll, faces));
    }
}
BENCHMARK(BM_DrawFaceFreshKey);

// A player's check of a long finished table.
void BM_VerifyTable(benchmark::State& state) {
    FairDice::Seed seed = BenchSeed();
    FairDice::Record r{"10000001", FairDice::Commit(seed), FairDice::Hex(seed), kSeeds, {}};
    FairDice::Drawer draw(seed, r.table, r.clientSeeds);
    for (int64_t i = 1; i <= state.range(0); ++i)
        r.rolls.push_back({i, int(i % 4), FairDice::NoCheat, draw.Face(i, FairDice::Faces(FairDice::NoCheat))});
    for (auto _ : state) benchmark::DoNotOptimize(FairDice::Verify(r).ok);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_VerifyTable)->Arg(500);

}  // namespace

BENCHMARK_MAIN();
