/*
 * Supplies the system clocks and random generator, and chooses for each kind between them and an
 * installed replacement. Every getter on TimeSources returns the calling thread's installed source
 * when its pointer is set, and otherwise a system object built on first use. ScopedTimeSources
 * remembers the three pointers before it overwrites them and restores them when destroyed, so
 * nested scopes must end in reverse order.
 */
#include "foundation/time/TimeSource.h"

#include <chrono>
#include <random>

namespace ludo {
namespace {

class SteadyClock : public MonotonicClock {
public:
    double Now() const override {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
    }

private:
    std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

class SystemUnixClock : public UnixClock {
public:
    int64_t NowMs() const override {
        using namespace std::chrono;
        return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
    }
};

SteadyClock& SystemClock() {
    static SteadyClock c;
    return c;
}
SystemUnixClock& SystemUnix() {
    static SystemUnixClock c;
    return c;
}
// One generator per thread: a thread of its own (the embedded game server) draws without racing
// the frame loop.
SeededRandom& SystemRandom() {
    // Each draw fills 32 bits, so a second one is shifted up to supply the seed's high half.
    thread_local SeededRandom r{std::random_device{}() ^ (uint64_t(std::random_device{}()) << 32)};
    return r;
}

// Installed sources belong to the thread that installed them, for the same reason.
thread_local MonotonicClock* gClock = nullptr;
thread_local UnixClock* gUnix = nullptr;
thread_local RandomSource* gRandom = nullptr;

uint64_t SplitMix(uint64_t& x) {
    uint64_t z = (x += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

}  // namespace

// Keeps the top 53 bits, as many as a double's significand holds, so the largest result is 1 -
// 2^-53 and never 1.
double RandomSource::Value() { return double(NextU64() >> 11) * 0x1.0p-53; }

int RandomSource::Range(int minInclusive, int maxExclusive) {
    if (maxExclusive <= minInclusive) return minInclusive;
    // Widened first because the span can exceed an int: from -2147483648 to 2147483647 it is
    // 4294967295.
    uint64_t span = uint64_t(int64_t(maxExclusive) - minInclusive);
    return int(int64_t(minInclusive) + int64_t(NextU64() % span));
}

void SeededRandom::Seed(uint64_t seed) {
    // SplitMix advances the seed through its reference, so the four words differ although the same
    // variable is passed.
    for (auto& s : s_) s = SplitMix(seed);
}

MonotonicClock& TimeSources::Clock() { return gClock ? *gClock : SystemClock(); }
UnixClock& TimeSources::Unix() { return gUnix ? *gUnix : SystemUnix(); }
RandomSource& TimeSources::Random() { return gRandom ? *gRandom : SystemRandom(); }
void TimeSources::SetClock(MonotonicClock* clock) { gClock = clock; }
void TimeSources::SetUnix(UnixClock* clock) { gUnix = clock; }
void TimeSources::SetRandom(RandomSource* random) { gRandom = random; }

ScopedTimeSources::ScopedTimeSources(MonotonicClock* clock, UnixClock* unix, RandomSource* random)
    : previousClock_(gClock), previousUnix_(gUnix), previousRandom_(gRandom) {
    TimeSources::SetClock(clock);
    TimeSources::SetUnix(unix);
    TimeSources::SetRandom(random);
}

ScopedTimeSources::~ScopedTimeSources() {
    TimeSources::SetClock(previousClock_);
    TimeSources::SetUnix(previousUnix_);
    TimeSources::SetRandom(previousRandom_);
}

}  // namespace ludo
