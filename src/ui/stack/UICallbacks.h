#pragma once
#include "ui/stack/UIArgs.h"

namespace ludo {

// What every screen hears from the dialog stack, in this slot order. `cover` / `fromCover` tell a
// page hidden by a cover (true) from a group overlaid on its own page, which stays visible (false).
class IUIStackBehaviour {
public:
    virtual ~IUIStackBehaviour() = default;
    virtual void OnUIShow(const UIArgs& args) = 0;
    virtual void OnUIClose() = 0;
    virtual void OnUIPause(bool cover) = 0;
    virtual void OnUIResume(bool fromCover) = 0;
};

// What the root of a pooled instance hears when it is taken from the pool or given back.
class IUIPoolBehaviour {
public:
    virtual ~IUIPoolBehaviour() = default;
    virtual void OnUISpawned() = 0;
    virtual void OnUIDespawn() = 0;
};

// A screen's typed entry point: called right after OnUIShow with the same array. Screens get it
// from UIShowArgs below rather than implementing it themselves.
class IUIShowArgs {
public:
    virtual ~IUIShowArgs() = default;
    virtual void OnUIShowArgsArray(const UIArgs& args) = 0;
};

// Spreads the argument array over Self::OnUIShowArgs(P...), position by position:
//
//   class CommonDialog : public UIBehaviour,
//                        public UIShowArgs<CommonDialog, std::string, std::string, UIAction> {
//   public:
//       void OnUIShowArgs(std::string title, std::string content, UIAction onConfirm);
//   };
template <class Self, class... P>
class UIShowArgs : public IUIShowArgs {
public:
    void OnUIShowArgsArray(const UIArgs& args) final { Spread(args, std::index_sequence_for<P...>{}); }

private:
    template <size_t... I>
    void Spread(const UIArgs& args, std::index_sequence<I...>) {
        static_cast<Self*>(this)->OnUIShowArgs(UIArg<P>(args, I)...);
    }
};

// A receiver that takes the back key while its group is the top of the main stack (back buttons,
// the root screen, screens that ask before leaving). True when it acted.
class IUIBackKey {
public:
    virtual ~IUIBackKey() = default;
    virtual bool OnUIBackKey() = 0;
};

}  // namespace ludo
