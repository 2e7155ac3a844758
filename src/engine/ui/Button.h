#pragma once
#include <functional>

#include "engine/Signal.h"
#include "engine/ui/Selectable.h"

namespace ludo {

class Button : public Selectable {
public:
    Signal<>& OnClick() { return onClick_; }
    int AddListener(std::function<void()> fn) { return onClick_.Add(std::move(fn)); }
    void RemoveListener(int id) { onClick_.Remove(id); }
    void RemoveAllListeners() { onClick_.Clear(); }
    // What a tap does (also for tests and the back key handling).
    void Click();
    void OnPointerClick(const PointerEvent&) override { Click(); }

protected:
    bool QuietOnActivity() const override { return IsExactly(this); }

private:
    Signal<> onClick_;
};

}  // namespace ludo
