#pragma once
#include <cstddef>

namespace ludo::json_detail {

// Small blocks for tokens and their member lists, recycled per thread: a parse allocates many small
// objects and freeing a tree hands them straight back. Blocks may be freed on another thread than
// the one that made them. Sanitizer builds use the plain allocator so every block stays checked.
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
