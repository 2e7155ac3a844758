#pragma once
#include <functional>
#include <vector>

namespace ludo {

// Subscribers by id, called in subscription order on a copy of the list (a subscriber may add or
// remove others while being called).
template <class... Args>
class CallbackList {
public:
    using Fn = std::function<void(Args...)>;
    int Add(Fn fn) {
        items_.push_back({++lastId_, std::move(fn)});
        return lastId_;
    }
    void Remove(int id) { std::erase_if(items_, [id](const Item& i) { return i.id == id; }); }
    bool Empty() const { return items_.empty(); }
    void Invoke(Args... args) const {
        auto copy = items_;
        for (const Item& i : copy) i.fn(args...);
    }

private:
    struct Item {
        int id;
        Fn fn;
    };
    std::vector<Item> items_;
    int lastId_ = 0;
};

}  // namespace ludo
