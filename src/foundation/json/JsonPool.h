#pragma once
#include <cstddef>

namespace ludo::json_detail {

// Small blocks for tokens and their member lists, cut in order from chunks of their own so that a
// tree is cheap to build and compact to walk. Blocks may be freed on any thread. A chunk returns to
// the system once all its blocks are freed, so a token kept for long keeps its chunk (64 KB) alive.
// Sanitizer builds use the plain allocator so every block stays checked.
void* PoolAlloc(size_t bytes);
void PoolFree(void* p, size_t bytes) noexcept;

template <class T>
struct PoolAllocator {
    using value_type = T;
    PoolAllocator() noexcept = default;
    template <class U>
    PoolAllocator(const PoolAllocator<U>&) noexcept {}
    T* allocate(size_t n) { return static_cast<T*>(PoolAlloc(n * sizeof(T))); }
    void deallocate(T* p, size_t n) noexcept { PoolFree(p, n * sizeof(T)); }
    template <class U>
    bool operator==(const PoolAllocator<U>&) const noexcept {
        return true;
    }
};

}  // namespace ludo::json_detail
