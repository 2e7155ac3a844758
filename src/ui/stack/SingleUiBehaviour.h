#pragma once
#include "ui/stack/UIBehaviour.h"

namespace ludo {

// A screen that exists at most once: Ins is the shown one, null while none is shown.
template <class T>
class SingleUiBehaviour : public UIBehaviour {
public:
    static inline T* Ins = nullptr;

    void OnUIShow(const UIArgs& args) override {
        Ins = static_cast<T*>(this);
        UIBehaviour::OnUIShow(args);
    }
    void OnUIClose() override {
        UIBehaviour::OnUIClose();
        if (Ins == static_cast<T*>(this)) Ins = nullptr;
    }

protected:
    // A screen torn down with its scene (a restart) is never closed: it must not stay reachable.
    void OnDestroy() override {
        if (Ins == static_cast<T*>(this)) Ins = nullptr;
    }
};

}  // namespace ludo
