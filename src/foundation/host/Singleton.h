#pragma once

namespace ludo {

// Base of objects that exist at most once at a time (game controller, audio manager, overlays).
// Ins() is the live instance: set when one is created, cleared only when that same one is destroyed.
template <class T>
class Singleton {
public:
    static T* Ins() { return instance_ ? static_cast<T*>(instance_) : nullptr; }

    Singleton(const Singleton&) = delete;
    Singleton& operator=(const Singleton&) = delete;

protected:
    Singleton() { instance_ = this; }
    ~Singleton() {
        if (instance_ == this) instance_ = nullptr;
    }

private:
    // Kept as the base pointer: the derived object is not complete while this constructor runs.
    static inline Singleton* instance_ = nullptr;
};

}  // namespace ludo
