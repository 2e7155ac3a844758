#pragma once
// The screen stack: pages of groups of template instances.
//
//   UIGroupPtr board = stack->Cover({boardTemplate}, false, {info, desk});   // hides what was shown
//   stack->Overlay({backdrop, dialog}, {title, text});                      // on top, board stays visible
//   stack->Back(true);                                                      // closes the dialog
//   stack->BackTo(board, true);                                             // closes all above the board
//
// Every receiver of an instance (IUIStackBehaviour) hears: OnUIShow then OnUIShowArgs when it enters,
// OnUIPause(true) / OnUIResume(true) when its page is covered and uncovered, OnUIPause(false) /
// OnUIResume(false) when its group is overlaid on its own page and uncovered, OnUIClose when it
// leaves. Errors thrown by these callbacks reach the caller of the operation; the stack has changed
// up to that point.
//
// Keyboard: the topmost group's controls, and whatever lies above the stack (tips, the platform's
// notices), take a keyboard focus (KeyNavigator: Tab, Shift+Tab and the arrows move it, Return and
// Space press) once the owner steps it with UpdateKeyFocus each frame; groups below take no part. A
// group keeps its focus while something lies above it and gets it back when it is on top again.
#include <memory>
#include <string>
#include <vector>

#include "engine/Node.h"
#include "ui/stack/UIArgs.h"
#include "ui/stack/UIGroup.h"
#include "ui/stack/UIPool.h"
#include "ui/stack/UITemplate.h"

namespace ludo {

class Canvas;
class KeyNavigator;
class Props;

class UIStack : public UIPool {
public:
    UIStack();
    ~UIStack() override;
    bool CreateGroupObject = true;
    bool CreateCanvasPerObject = true;
    int CanvasSortOffset = 20;
    Canvas* ThisCanvas = nullptr;  // the stack's own canvas (on its node or above), found on creation
    std::vector<UIPage> Pages;     // back() is the current page

    // Opens a new page with a group of these templates; the page below is paused and hidden.
    // `destroyBefore` has no effect. Null (the stack as it was) when a template cannot be built.
    UIGroupPtr Cover(const std::vector<UITemplatePtr>& templates, bool destroyBefore, const UIArgs& args = {});
    // Puts a group of these templates on the current page; what lies below stays visible, paused.
    UIGroupPtr Overlay(const std::vector<UITemplatePtr>& templates, const UIArgs& args = {});
    // Closes the topmost group. On an empty stack only an error line.
    void Back(bool destroy);
    // Closes groups from the top until `group` is the topmost. A group not on the stack empties it.
    void BackTo(const UIGroupPtr& group, bool destroy);

    // An item for a new instance of the template under `parent` (when given), with a canvas of its
    // own when CreateCanvasPerObject; a failure (logged) when the template cannot be built.
    Result<UIItem> TemplateToUIItem(const UITemplatePtr& t, Node* parent);
    // Sorting orders of the current page's active items: base, base + offset, base + 2 offset ...
    void UpdateCanvasOrder();
    // Told after every group is built, before its screens are shown.
    virtual void OnUIGroupCreated(const UIGroupPtr& group) {}

    // The current page's topmost group, or null.
    UIGroupPtr TopGroup() const;
    size_t GroupCount() const;

    // The keyboard focus of the topmost group (made on first use).
    KeyNavigator& KeyFocus();
    // Follows the topmost group and acts on this frame's keys; call once a frame while keys may
    // reach the screens.
    void UpdateKeyFocus();

    void Configure(Props& props) override;

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    UIGroupPtr BuildGroup(const std::vector<UITemplatePtr>& templates);
    // Leave: OnUIClose to every receiver, every instance back to the pool, the container destroyed.
    void Leave(const UIGroupPtr& group, bool destroy);
    // Leaves the top group, taking its page off when that empties; whether it did.
    bool LeaveTop(bool destroy);
    void ResumeCovered();
    int BaseOrder() const;
    NodeRef thisCanvasNode_;
    std::unique_ptr<KeyNavigator> keyFocus_;
    Color focusColor_ = Color::White();     // the focus mark's
    std::weak_ptr<UIGroup> focusGroup_;     // the group the focus is on now
    struct KeptFocus {
        std::weak_ptr<UIGroup> group;
        NodeRef node;
        bool marked;
    };
    std::vector<KeptFocus> keptFocus_;  // of the groups below the top one
};

}  // namespace ludo
