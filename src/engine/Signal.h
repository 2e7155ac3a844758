#pragma once
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "foundation/log/Log.h"

namespace ludo {

// A list of listeners. Listeners may add or remove listeners while being called; those added
// during a call are called from the next Emit on. A listener that throws is logged and the others
// still run.
template <class... Args>
class Signal {
public:
    using Fn = std::function<void(Args...)>;
    int Add(Fn fn) {
        listeners_.push_back(std::make_unique<L>(L{++lastId_, std::move(fn), false}));
        return lastId_;
    }
    void Remove(int id) {
        for (auto& l : listeners_)
            if (l->id == id) l->removed = removedAny_ = true;
        if (depth_ == 0) Compact();
    }
    void Clear() {
        for (auto& l : listeners_) l->removed = removedAny_ = true;
        if (depth_ == 0) listeners_.clear();
    }
    size_t Count() const {
        size_t n = 0;
        for (auto& l : listeners_) n += l->fn && !l->removed ? 1 : 0;
        return n;
    }
    void Emit(Args... args) {
        ++depth_;
        // Listeners are called where they are kept (each in its own block, so adding one moves no
        // other), and a removed one (even the one running) is only marked until the outermost Emit ends.
        size_t n = listeners_.size();
        for (size_t i = 0; i < n && i < listeners_.size(); ++i) {
            L& l = *listeners_[i];
            if (l.removed || !l.fn) continue;
            try {
                l.fn(args...);
            } catch (const std::exception& ex) {
                Log::Error(std::string("listener failed: ") + ex.what());
            }
        }
        if (--depth_ == 0) Compact();
    }

private:
    struct L {
        int id;
        Fn fn;
        bool removed;
    };
    void Compact() {
        if (removedAny_) [[unlikely]]
            EraseRemoved();
    }
    // Out of line: removals are rare, and Emit need not make room for them.
    [[gnu::noinline]] void EraseRemoved() {
        removedAny_ = false;
        std::erase_if(listeners_, [](const std::unique_ptr<L>& l) { return l->removed; });
    }
    std::vector<std::unique_ptr<L>> listeners_;
    int lastId_ = 0;
    int depth_ = 0;
    bool removedAny_ = false;
};

}  // namespace ludo
