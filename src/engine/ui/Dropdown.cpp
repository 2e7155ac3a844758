/*
 * Keeps a chosen index into the options and shows it in the caption. A tap builds a temporary list
 * of buttons on its own top canvas, and picking one closes the list and goes through SetValue.
 * List_ is both the handle to that list and the open state, so Show and Hide must keep it in step.
 */
#include "engine/ui/Dropdown.h"

#include <algorithm>

#include "engine/Engine.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

namespace ludo {

void Dropdown::Refresh() {
    if (captionText) captionText->SetText(value_ >= 0 && value_ < static_cast<int>(options.size()) ? options[value_] : std::string());
}

void Dropdown::SetValueWithoutNotify(int value) {
    // Clamped to the options: with three of them, 7 becomes 2 and -1 becomes 0. An empty list
    // gives 0, which Refresh shows as an empty caption.
    value_ = options.empty() ? 0 : std::clamp(value, 0, static_cast<int>(options.size()) - 1);
    Refresh();
}

void Dropdown::SetValue(int value) {
    int before = value_;
    SetValueWithoutNotify(value);
    // Compared after clamping, so a request that ends on the same index stays silent.
    if (value_ != before) onValueChanged_.Emit(value_);
}

void Dropdown::OnPointerClick(const PointerEvent&) {
    if (!IsInteractable()) return;
    if (IsOpen())
        Hide();
    else
        Show();
}

void Dropdown::Show() {
    Engine* e = GetEngine();
    if (!e || IsOpen()) return;
    // The list sits above everything, over a catcher that closes it when tapped elsewhere.
    Node* list = e->CreateNode("Dropdown List");
    list->SetAnchors({0, 0}, {1, 1});
    list->SetSizeDelta({0, 0});
    auto* cv = list->AddComponent<Canvas>();
    cv->overrideSorting = true;
    cv->sortingOrder = 30000;
    auto* catcher = list->AddComponent<Image>();
    catcher->color = Color::Clear();
    list->AddComponent<Button>()->AddListener([this] { Hide(); });
    Node* self = GetNode();
    Vector3 at = self->Position();
    Vector2 size = self->Size();
    for (size_t i = 0; i < options.size(); ++i) {
        Node* item = list->CreateChild("Item " + std::to_string(i));
        item->SetSize({size.x, itemHeight});
        // Items hang down from the control's lower edge: with at.y 500, size.y 80 and itemHeight
        // 80 they land at y 420, 340 and so on.
        item->SetPosition({at.x, at.y - size.y / 2 - itemHeight * (static_cast<float>(i) + 0.5f), at.z});
        auto* bg = item->AddComponent<Image>();
        bg->color = i == static_cast<size_t>(value_) ? Color(0.85f, 0.85f, 0.85f) : Color::White();
        int index = static_cast<int>(i);
        // Closes first, so value listeners run with the list already gone from list_.
        item->AddComponent<Button>()->AddListener([this, index] {
            Hide();
            SetValue(index);
        });
        Node* label = item->CreateChild("Label");
        label->SetAnchors({0, 0}, {1, 1});
        label->SetSizeDelta({0, 0});
        auto* t = label->AddComponent<Text>();
        t->SetText(options[i]);
        t->color = Color::Black();
        if (captionText) t->SetFontSize(captionText->FontSize());
    }
    list_ = NodeRef(list);
}

// Can be called with nothing open. OnDisable needs it because the list is not created under this
// node.
void Dropdown::Hide() {
    if (Node* l = list_.Get()) l->Destroy();
    list_ = NodeRef();
}

void Dropdown::OnSubmit() {
    // Also keeps the modulo below from dividing by zero.
    if (options.empty()) return;
    Hide();
    SetValue((value_ + 1) % static_cast<int>(options.size()));
}

}  // namespace ludo
