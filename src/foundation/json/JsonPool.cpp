#include "foundation/json/JsonPool.h"

#include <atomic>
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

// Blocks are cut in order from 64 KB chunks (a whole message fits one), so a tree built in one go
// lies in consecutive memory.
// A chunk counts its live blocks and goes back to the system when the last one is freed, whatever
// thread frees it. While a thread still cuts from its current chunk the count carries a large bias,
// and the blocks handed out are tallied without atomics until the chunk is retired.
constexpr size_t kChunk = 64 * 1024;
constexpr size_t kMaxBlock = 512;
constexpr int64_t kBias = int64_t{1} << 40;

struct alignas(64) Chunk {
    std::atomic<int64_t> live;
};

// Trivially destructible, so reaching it costs no guard; the reaper retires the chunk at thread exit.
struct Arena {
    char* cur;
    size_t left;
    Chunk* chunk;
    int64_t handed;
    Chunk* spare;
    bool armed;
    bool closed;
};
thread_local Arena tArena;

void FreeChunk(Chunk* c) {
    c->~Chunk();
    Arena& a = tArena;
    if (a.armed && !a.closed && !a.spare) a.spare = c;
    else ::operator delete(static_cast<void*>(c), std::align_val_t(kChunk));
}

void Retire(Arena& a) {
    if (!a.chunk) return;
    int64_t delta = a.handed - kBias;
    Chunk* c = a.chunk;
    a.chunk = nullptr;
    a.cur = nullptr;
    a.left = 0;
    a.handed = 0;
    if (c->live.fetch_add(delta, std::memory_order_acq_rel) + delta == 0) FreeChunk(c);
}

struct Reaper {
    ~Reaper() {
        Arena& a = tArena;
        Retire(a);
        a.closed = true;
        if (a.spare) ::operator delete(static_cast<void*>(a.spare), std::align_val_t(kChunk));
        a.spare = nullptr;
    }
};

void ArmReaper() {
    thread_local Reaper reaper;
    (void)reaper;
}

void* Refill(Arena& a, size_t n) {
    if (!a.armed && !a.closed) {
        a.armed = true;
        ArmReaper();
    }
    Retire(a);
    void* mem = a.spare ? a.spare : ::operator new(kChunk, std::align_val_t(kChunk));
    a.spare = nullptr;
    auto* c = new (mem) Chunk{};
    c->live.store(kBias, std::memory_order_relaxed);
    a.chunk = c;
    a.cur = static_cast<char*>(mem) + sizeof(Chunk);
    a.left = kChunk - sizeof(Chunk);
    void* p = a.cur;
    a.cur += n;
    a.left -= n;
    a.handed = 1;
    // After the thread's reaper has run nothing would retire this chunk later: retire it now.
    if (a.closed) Retire(a);
    return p;
}

}  // namespace

void* PoolAlloc(size_t bytes) {
    if (bytes > kMaxBlock) return ::operator new(bytes);
    size_t n = (bytes + 15) & ~size_t{15};
    if (n == 0) n = 16;
    Arena& a = tArena;
    if (n > a.left) return Refill(a, n);
    void* p = a.cur;
    a.cur += n;
    a.left -= n;
    ++a.handed;
    return p;
}

void PoolFree(void* p, size_t bytes) noexcept {
    if (!p) return;
    if (bytes > kMaxBlock) {
        ::operator delete(p);
        return;
    }
    auto* c = reinterpret_cast<Chunk*>(reinterpret_cast<uintptr_t>(p) & ~(uintptr_t{kChunk} - 1));
    Arena& a = tArena;
    if (c == a.chunk) {
        // A block of the chunk this thread is cutting from: no atomics needed. Once nothing cut from
        // it is alive any more (blocks freed elsewhere show in the shared count), start it over.
        --a.handed;
        if (a.handed == kBias - c->live.load(std::memory_order_acquire)) {
            c->live.store(kBias, std::memory_order_relaxed);
            a.handed = 0;
            a.cur = reinterpret_cast<char*>(c) + sizeof(Chunk);
            a.left = kChunk - sizeof(Chunk);
        }
        return;
    }
    if (c->live.fetch_sub(1, std::memory_order_acq_rel) == 1) FreeChunk(c);
}

#else

void* PoolAlloc(size_t bytes) { return ::operator new(bytes); }
void PoolFree(void* p, size_t) noexcept { ::operator delete(p); }

#endif

}  // namespace ludo::json_detail
