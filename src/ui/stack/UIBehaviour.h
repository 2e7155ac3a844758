#pragma once
#include "engine/Component.h"
#include "ui/stack/UICallbacks.h"

namespace ludo {

// Base of every screen and dialog: all stack and pool callbacks, doing nothing until overridden.
// A reused instance goes through OnUISpawned, OnUIShow ... again, so screens reset their state in
// OnUIShow / OnUIShowArgs rather than in Awake.
class UIBehaviour : public Component, public IUIStackBehaviour, public IUIPoolBehaviour {
public:
    void OnUISpawned() override {}
    void OnUIDespawn() override {}
    void OnUIShow(const UIArgs& args) override {}
    void OnUIClose() override {}
    void OnUIPause(bool cover) override {}
    void OnUIResume(bool fromCover) override {}
};

}  // namespace ludo
