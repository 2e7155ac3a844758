#include "foundation/json/JsonPool.h"

#include <cstdint>
#include <new>

#if defined(__SANITIZE_ADDRESS__)
#define LUDO_JSON_POOL 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(memory_sanitizer)
#define LUDO_JSON_POOL 0
#endif
#endif
#ifndef LUDO_JSON_POOL
#define LUDO_JSON_POOL 1
#endif

namespace ludo::json_detail {

#if LUDO_JSON_POOL == 1

namespace {

constexpr size_t kStep = 16;
constexpr size_t kClasses = 32;  // blocks of 16 .. 512 bytes
constexpr size_t kMaxCached = size_t{32} << 20;  // bytes kept per thread; beyond that blocks go back

// Trivially destructible, so reaching it costs no guard; the reaper below empties it at thread exit.
struct Pool {
    void* head[kClasses];
    size_t cached;
    bool reaperArmed;
    bool closed;
};
thread_local Pool tPool;

struct Reaper {
    ~Reaper() {
        for (size_t c = 0; c < kClasses; ++c) {
            while (void* p = tPool.head[c]) {
                tPool.head[c] = *static_cast<void**>(p);
                ::operator delete(p);
            }
        }
        tPool.cached = 0;
        tPool.closed = true;
    }
};

void ArmReaper() {
    thread_local Reaper reaper;
    (void)reaper;
}

}  // namespace

void* PoolAlloc(size_t bytes) {
    size_t c = (bytes + kStep - 1) / kStep;
    if (c == 0 || c > kClasses) return ::operator new(bytes);
    Pool& pool = tPool;
    if (void* p = pool.head[c - 1]) {
        pool.head[c - 1] = *static_cast<void**>(p);
        pool.cached -= c * kStep;
        return p;
    }
    if (!pool.reaperArmed && !pool.closed) {
        pool.reaperArmed = true;
        ArmReaper();
    }
    return ::operator new(c * kStep);
}

void PoolFree(void* p, size_t bytes) noexcept {
    if (!p) return;
    size_t c = (bytes + kStep - 1) / kStep;
    Pool& pool = tPool;
    if (c == 0 || c > kClasses || pool.closed || !pool.reaperArmed || pool.cached + c * kStep > kMaxCached) {
        ::operator delete(p);
        return;
    }
    *static_cast<void**>(p) = pool.head[c - 1];
    pool.head[c - 1] = p;
    pool.cached += c * kStep;
}

#else

void* PoolAlloc(size_t bytes) { return ::operator new(bytes); }
void PoolFree(void* p, size_t) noexcept { ::operator delete(p); }

#endif

}  // namespace ludo::json_detail
