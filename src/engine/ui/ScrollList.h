#pragma once
#include "engine/Node.h"
#include "engine/Signal.h"
#include "engine/ui/LayoutComponent.h"

namespace ludo {

// A vertical scrolling view: the node is the viewport (clipped), `content` its taller child.
// Position 0 shows the top of the content, 1 its end.
class ScrollList : public LayoutComponent, public PointerHandler {
public:
    NodeRef content;
    // The position is kept against the content's settled size each frame, so setting 1 right after
    // adding items still shows the end.
    void DoLayout() override { Place(); }
    float VerticalPosition() const { return position_; }
    void SetVerticalPosition(float position);
    Signal<float>& OnValueChanged() { return onValueChanged_; }
    bool OnDrag(const PointerEvent& e) override;

protected:
    void Awake() override;

private:
    void Place();
    float position_ = 0;
    Signal<float> onValueChanged_;
};

}  // namespace ludo
