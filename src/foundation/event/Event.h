#pragma once
#include <cstddef>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "foundation/log/Log.h"

namespace ludo {

// Listeners of one happening, called in the order they were added:
//
//     Event<int> rolled;
//     int id = rolled.Add([](int face) { ... });
//     rolled.Emit(6);
//     rolled.Remove(id);
//
// Emit works on the list as it stood when it began: a listener added while it runs is first called
// by the next Emit, and one removed while it runs is still called by this one if it comes later.
// So no listener can make another miss or repeat a call, and nested Emits see the same rule.
// A listener that throws is logged and ends this Emit; the error never reaches the caller.
template <class... Args>
class Event {
public:
    using Fn = std::function<void(Args...)>;

    int Add(Fn fn) {
        auto next = Copy();
        next->push_back({++lastId_, std::move(fn)});
        items_ = std::move(next);
        return lastId_;
    }
    // False when no listener has that id (already removed, or never added here).
    bool Remove(int id) {
        if (!items_) return false;
        for (size_t i = 0; i < items_->size(); ++i) {
            if ((*items_)[i].id != id) continue;
            auto next = Copy();
            next->erase(next->begin() + static_cast<std::ptrdiff_t>(i));
            items_ = std::move(next);
            return true;
        }
        return false;
    }
    void Clear() { items_.reset(); }
    size_t Count() const { return items_ ? items_->size() : 0; }
    bool Empty() const { return Count() == 0; }

    void Emit(Args... args) const {
        if (!items_) return;
        // Holding the list keeps every listener (and what it captured) alive while it runs.
        std::shared_ptr<const std::vector<Item>> snapshot = items_;
        for (const Item& item : *snapshot) {
            try {
                item.fn(args...);
            } catch (const std::exception& e) {
                Log::Error(std::string("listener failed: ") + e.what());
                return;
            } catch (...) {
                Log::Error("listener failed with an unknown error");
                return;
            }
        }
    }

private:
    struct Item {
        int id;
        Fn fn;
    };
    std::shared_ptr<std::vector<Item>> Copy() const {
        return items_ ? std::make_shared<std::vector<Item>>(*items_) : std::make_shared<std::vector<Item>>();
    }

    // Replaced, never changed in place, so a running Emit's snapshot stays as it was.
    std::shared_ptr<const std::vector<Item>> items_;
    int lastId_ = 0;
};

}  // namespace ludo
