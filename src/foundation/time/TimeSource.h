#pragma once
#include <bit>
#include <cstdint>

namespace ludo {

// Seconds since the program started; never paused or scaled.
class MonotonicClock {
public:
    virtual ~MonotonicClock() = default;
    virtual double Now() const = 0;
};

// Wall-clock time as Unix milliseconds.
class UnixClock {
public:
    virtual ~UnixClock() = default;
    virtual int64_t NowMs() const = 0;
    int64_t NowSeconds() const { return NowMs() / 1000; }
};

// Uniform random numbers.
class RandomSource {
public:
    virtual ~RandomSource() = default;
    virtual uint64_t NextU64() = 0;
    // Uniform in [0, 1).
    double Value();
    // Uniform integer in [minInclusive, maxExclusive); minInclusive when the range is empty.
    int Range(int minInclusive, int maxExclusive);
};

// The sources in force. Production code reads time and randomness only through these, so tests can
// swap in manual ones. Set* does not take ownership; nullptr restores the system source. What is
// installed holds for the installing thread only: another thread (the game server embedded in the
// desktop program) keeps the system sources, whose clocks are shared and whose generator is per thread.
class TimeSources {
public:
    static MonotonicClock& Clock();
    static UnixClock& Unix();
    static RandomSource& Random();
    static void SetClock(MonotonicClock* clock);
    static void SetUnix(UnixClock* clock);
    static void SetRandom(RandomSource* random);
};

// A clock that only moves when told to.
class ManualClock : public MonotonicClock {
public:
    explicit ManualClock(double start = 0) : now_(start) {}
    double Now() const override { return now_; }
    void Advance(double seconds) { now_ += seconds; }
    void Set(double seconds) { now_ = seconds; }

private:
    double now_;
};

class ManualUnixClock : public UnixClock {
public:
    explicit ManualUnixClock(int64_t startMs = 0) : nowMs_(startMs) {}
    int64_t NowMs() const override { return nowMs_; }
    void AdvanceMs(int64_t ms) { nowMs_ += ms; }
    void SetMs(int64_t ms) { nowMs_ = ms; }

private:
    int64_t nowMs_;
};

// Deterministic generator (splitmix64 seeding a xoshiro256** state). Final, with the draw inline, so
// that code holding one by its own type draws without a call (the game rules play whole games).
class SeededRandom final : public RandomSource {
public:
    explicit SeededRandom(uint64_t seed = 1) { Seed(seed); }
    void Seed(uint64_t seed);
    uint64_t NextU64() override {
        uint64_t result = std::rotl(s_[1] * 5, 7) * 9;
        uint64_t t = s_[1] << 17;
        s_[2] ^= s_[0];
        s_[3] ^= s_[1];
        s_[1] ^= s_[2];
        s_[0] ^= s_[3];
        s_[2] ^= t;
        s_[3] = std::rotl(s_[3], 45);
        return result;
    }

private:
    uint64_t s_[4];
};

// Installs sources for the lifetime of the object (tests), then puts back the ones it found, so
// scopes nest. A null argument installs the system source for that kind.
class ScopedTimeSources {
public:
    ScopedTimeSources(MonotonicClock* clock, UnixClock* unix, RandomSource* random);
    ~ScopedTimeSources();
    ScopedTimeSources(const ScopedTimeSources&) = delete;
    ScopedTimeSources& operator=(const ScopedTimeSources&) = delete;

private:
    MonotonicClock* previousClock_;
    UnixClock* previousUnix_;
    RandomSource* previousRandom_;
};

}  // namespace ludo
