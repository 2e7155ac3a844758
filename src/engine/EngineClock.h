#pragma once
#include <cstdint>

namespace ludo {

// The engine's time and frame count as its task and tween lists read them: a plain function and the
// object it reads, since every task and tween made reads them.
struct EngineClock {
    double (*time)(const void* context) = nullptr;
    uint64_t (*frame)(const void* context) = nullptr;
    const void* context = nullptr;
    double Time() const { return time(context); }
    uint64_t Frame() const { return frame(context); }
};

}  // namespace ludo
