#pragma once
#include <string>
#include <vector>

#include "engine/Node.h"
#include "engine/Signal.h"
#include "engine/ui/Selectable.h"

namespace ludo {

class Text;

// A choice from a list: a tap opens the options above everything, a tap on one picks it.
class Dropdown : public Selectable {
public:
    std::vector<std::string> options;
    Text* captionText = nullptr;  // shows the chosen option
    float itemHeight = 80;

    int Value() const { return value_; }
    void SetValue(int value);  // notifies when it changes
    void SetValueWithoutNotify(int value);
    Signal<int>& OnValueChanged() { return onValueChanged_; }
    bool IsOpen() const { return static_cast<bool>(list_); }
    void Show();
    void Hide();
    void OnPointerClick(const PointerEvent&) override;
    // From the keyboard: the next option, round to the first (the open list is for the pointer).
    void OnSubmit() override;

protected:
    void Awake() override { Refresh(); }
    void OnDisable() override { Hide(); }

private:
    void Refresh();
    int value_ = 0;
    NodeRef list_;
    Signal<int> onValueChanged_;
};

}  // namespace ludo
