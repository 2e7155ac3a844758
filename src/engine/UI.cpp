/*
 * Draws and drives the UI: graphics turn their state into draw commands, layouts size and place
 * child nodes, and controls turn taps and typed text into state changes and signals. Data set on a
 * component is kept there and read later by BuildCommand, DoLayout or Update. Layout depends on
 * order: fitters settle sizes in pass 0 before the layout groups in pass 1 read them. Setters of
 * controls store the new value and refresh the visuals before they emit, so listeners see finished
 * state. The two animation classes at the end cache what they look up or build, and rebuild it
 * when it goes stale.
 */
#include "engine/UI.h"

#include <algorithm>
#include <cmath>

#include "foundation/log/Log.h"

namespace ludo {

// ---------------------------------------------------------------- Image

void Image::SetPicture(std::string file) {
    // Comes first because ClearSprite also empties picture_. It leaves resolved_ true with both
    // names empty, so a picture image starts no sprite lookup.
    ClearSprite();
    picture_ = std::move(file);
}

void Image::SetSprite(std::string atlas, std::string sprite) {
    // With fromSprite_ false, the inline overload of SetSprite takes its slow path next time
    // instead of trusting an atlas that came from a lookup by name.
    fromSprite_ = false;
    picture_.clear();
    atlasName_ = std::move(atlas);
    spriteName_ = std::move(sprite);
    nameDue_ = false;
    atlas_.reset();
    sprite_ = nullptr;
    // Without an engine the lookup waits, and GetSprite makes it at the first draw or measurement.
    resolved_ = false;
    if (GetEngine()) Resolve();
}

void Image::SetSpriteOfAtlas(const std::shared_ptr<const Atlas>& atlas, const Sprite* sprite) {
    // fromSprite_ implies that picture_ is empty and atlasName_ matches atlas_, so with the same
    // atlas just the sprite needs changing.
    if (fromSprite_ && atlas_ == atlas) {
        if (spriteArg_ == sprite) return;
    } else {
        picture_.clear();
        atlasName_ = atlas ? atlas->Name() : std::string();
        atlas_ = atlas;
    }
    // Frame animations change sprites every few frames and the name is seldom read: while the atlas
    // keeps the sprite, its name is copied only when asked for.
    nameDue_ = atlas_ && sprite;
    if (!nameDue_) spriteName_ = sprite ? sprite->name : std::string();
    // A sprite without an atlas is not kept for drawing, but its name is. BuildCommand then treats
    // the image as named but missing and draws nothing, rather than a plain rectangle.
    sprite_ = atlas_ ? sprite : nullptr;
    spriteArg_ = sprite;
    resolved_ = true;
    fromSprite_ = true;
}

void Image::ClearSprite() {
    fromSprite_ = false;
    picture_.clear();
    atlasName_.clear();
    spriteName_.clear();
    // Must be dropped along with atlas_: SpriteName would otherwise read through spriteArg_, which
    // the atlas keeps alive.
    nameDue_ = false;
    atlas_.reset();
    sprite_ = nullptr;
    resolved_ = true;
}

bool Image::Resolve() {
    // Set before the lookup, so a failed one is not repeated, and its error not logged again, on
    // each draw. It is taken back below when there is no engine to ask yet.
    resolved_ = true;
    if (atlasName_.empty() && spriteName_.empty()) return true;
    Engine* e = GetEngine();
    if (!e) {
        resolved_ = false;
        return false;
    }
    sprite_ = e->GetResources().FindSprite(atlasName_, spriteName_, &atlas_);
    // An error is logged here when the atlas was found but has no such sprite; a lookup that
    // yields no atlas passes without a message from this method.
    if (!sprite_ && atlas_) Log::Error("sprite not found: " + atlasName_ + ":" + spriteName_ + " (" + (GetNode() ? GetNode()->Name() : "") + ")");
    if (!sprite_) atlas_.reset();
    return sprite_ != nullptr;
}

const Sprite* Image::GetSprite() {
    if (!resolved_) Resolve();
    return sprite_;
}

void Image::SetNativeSize() {
    // Without a node or a resolved sprite the size stays as it was.
    if (const Sprite* s = GetSprite(); s && GetNode()) GetNode()->SetSize(s->size);
}

void Image::SetFillAmount(float amount) { fillAmount = std::clamp(amount, 0.f, 1.f); }

// A picture file wins over a sprite, and a sprite over the plain rectangle. A fill of 0 draws
// nothing, but just when a fill method is set: with FillMethod::None the amount does not matter.
bool Image::BuildCommand(DrawCommand& cmd, Engine&) {
    cmd.color = color;
    if (!picture_.empty()) {
        cmd.kind = DrawKind::Sprite;
        cmd.pictureFile = picture_;
        cmd.fill = fillMethod;
        // Clamped again because fillAmount is public and can be set without SetFillAmount.
        cmd.fillAmount = std::clamp(fillAmount, 0.f, 1.f);
        cmd.fillClockwise = fillClockwise;
        return fillMethod == FillMethod::None || cmd.fillAmount > 0;
    }
    const Sprite* s = GetSprite();
    if (!s) {
        // Named but missing sprites draw nothing; an image without a sprite is a plain rectangle.
        if (!SpriteName().empty()) return false;
        cmd.kind = DrawKind::Rect;
        return true;
    }
    cmd.kind = DrawKind::Sprite;
    cmd.atlas = atlas_.get();
    cmd.spriteRect = s->rect;
    cmd.fill = fillMethod;
    cmd.fillAmount = std::clamp(fillAmount, 0.f, 1.f);
    cmd.fillClockwise = fillClockwise;
    return fillMethod == FillMethod::None || cmd.fillAmount > 0;
}

// ---------------------------------------------------------------- Text

void Text::SetText(std::string text) { text_ = std::move(text); }

void Text::SetKey(std::string key) {
    // The key is kept even when there is no engine yet; Awake then does the localising. An empty
    // key leaves the current text alone.
    key_ = std::move(key);
    if (!key_.empty())
        if (Engine* e = GetEngine()) text_ = e->Localize(key_);
}

void Text::Awake() {
    if (!key_.empty()) text_ = GetEngine()->Localize(key_);
}

// Kept at 0 or more, so the -1 that measuredFont_ starts with matches no size and the first
// PreferredSize call measures.
void Text::SetFontSize(float size) { fontSize_ = std::max(size, 0.f); }
void Text::SetWrap(bool wrap) { wrap_ = wrap; }

Vector2 Text::PreferredSize(float wrapWidth) {
    Engine* e = GetEngine();
    if (!e) return {};
    // The two floats are compared first, so the string comparison is reached just when they match.
    if (measuredFont_ == fontSize_ && measuredWrap_ == wrapWidth && measuredText_ == text_) return measured_;
    measured_ = e->MeasureText(text_, fontSize_, wrapWidth, lineSpacing);
    measuredText_ = text_;
    measuredFont_ = fontSize_;
    measuredWrap_ = wrapWidth;
    return measured_;
}

bool Text::BuildCommand(DrawCommand& cmd, Engine&) {
    if (text_.empty()) return false;
    cmd.kind = DrawKind::Text;
    cmd.color = color;
    cmd.text = text_;
    cmd.fontSize = fontSize_;
    cmd.align = align;
    cmd.wrap = wrap_;
    cmd.lineSpacing = lineSpacing;
    return true;
}

// ---------------------------------------------------------------- layout

Vector2 PreferredSizeOf(Node* node, bool fitWidth) {
    Vector2 size = node->Size();
    if (auto* v = node->GetComponent<VerticalLayout>()) size.y = v->PreferredHeight();
    else if (auto* g = node->GetComponent<GridLayout>()) size.y = g->PreferredHeight();
    else if (auto* h = node->GetComponent<HorizontalLayout>()) size.x = h->PreferredWidth();
    else if (auto* t = node->GetComponent<Text>()) {
        auto* le = node->GetComponent<LayoutElement>();
        // A preferred width above 0 sets the wrap width. Failing that, a wrapping text whose width
        // is not to be fitted wraps at the node's own width: a node 300 wide gives {300, measured
        // height}. With fitWidth the text is measured unwrapped and both sizes come from it.
        float wrap = le && le->preferredWidth >= 0 ? le->preferredWidth : 0;
        if (wrap <= 0 && !fitWidth && t->Wrap()) wrap = size.x;
        Vector2 p = t->PreferredSize(wrap);
        size = {wrap > 0 ? wrap : p.x, p.y};
    } else if (auto* img = node->GetComponent<Image>()) {
        if (const Sprite* s = img->GetSprite()) size = s->size;
    }
    if (auto* le = node->GetComponent<LayoutElement>()) {
        if (le->preferredWidth >= 0) size.x = le->preferredWidth;
        if (le->preferredHeight >= 0) size.y = le->preferredHeight;
    }
    return size;
}

// Reads the children's current sizes, so fitters on them must have run before. Paddings of 10 and
// 10, three children 50 high and spacing 5 give 20 + 150 + 10 = 180.
float VerticalLayout::PreferredHeight() {
    Node* n = GetNode();
    float h = paddingTop + paddingBottom;
    int count = 0;
    for (size_t i = 0; i < n->ChildCount(); ++i) {
        Node* c = n->Child(i);
        if (!c->ActiveSelf() || c->IsDestroyed()) continue;
        if (auto* le = c->GetComponent<LayoutElement>(); le && le->ignoreLayout) continue;
        h += c->Size().y * std::abs(c->LocalScale().y);
        ++count;
    }
    if (count > 1) h += spacing * static_cast<float>(count - 1);
    return h;
}

void VerticalLayout::DoLayout() {
    Node* n = GetNode();
    Rect r = n->LocalRect();
    // y grows upward, so the walk starts at the top edge and goes down. In a rectangle from -100
    // to 100 with paddingTop 10 it starts at 90; a child 50 high with pivot 0.5 goes to 65, and
    // with spacing 5 the next top is 35.
    float y = r.y + r.height - paddingTop;
    float innerW = r.width - paddingLeft - paddingRight;
    for (size_t i = 0; i < n->ChildCount(); ++i) {
        Node* c = n->Child(i);
        if (!c->ActiveSelf() || c->IsDestroyed()) continue;
        if (auto* le = c->GetComponent<LayoutElement>(); le && le->ignoreLayout) continue;
        // Children are placed by their rectangle, whatever their anchors.
        c->SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
        Vector2 s = c->Size();
        if (controlChildWidth) {
            c->SetSizeDelta({innerW, s.y});
            // Kept in step with the new width, which the centring below uses.
            s.x = innerW;
        }
        // Absolute values, so a child mirrored by a negative scale takes the same room.
        float sy = std::abs(c->LocalScale().y), sx = std::abs(c->LocalScale().x);
        Vector2 piv = c->Pivot();
        float top = y;
        // Horizontally by pivot: 0 hugs the left padding, 1 the right one, anything else is centred.
        float innerLeft = r.x + paddingLeft, innerRight = r.x + r.width - paddingRight;
        // The last case shifts x by the pivot so that the rectangle itself is centred. Between 0
        // and 200, a child 80 wide with pivot 0.25 gets x = 100 - 20 = 80 and covers 60 to 140.
        float x;
        if (piv.x <= 0.01f)
            x = innerLeft;
        else if (piv.x >= 0.99f)
            x = innerRight;
        else
            x = (innerLeft + innerRight) / 2 + (piv.x - 0.5f) * s.x * sx;
        c->SetLocalPosition({x, top - s.y * sy * (1 - piv.y), c->LocalPosition().z});
        y = top - s.y * sy - spacing;
    }
}

namespace {
// Calls f for the children that take part in layout, by the same test as the loops of
// VerticalLayout: active, not destroyed and not marked ignoreLayout. It walks the live child list
// by index, so f must not add or remove children.
template <class F> void ForLaidOut(Node* n, F f) {
    for (size_t i = 0; i < n->ChildCount(); ++i) {
        Node* c = n->Child(i);
        if (!c->ActiveSelf() || c->IsDestroyed()) continue;
        if (auto* le = c->GetComponent<LayoutElement>(); le && le->ignoreLayout) continue;
        f(c);
    }
}
}  // namespace

float HorizontalLayout::PreferredWidth() {
    float w = paddingLeft + paddingRight;
    int count = 0;
    ForLaidOut(GetNode(), [&](Node* c) {
        w += c->Size().x * std::abs(c->LocalScale().x);
        ++count;
    });
    // Spacing goes between children, so one child or none adds no spacing.
    return w + (count > 1 ? spacing * static_cast<float>(count - 1) : 0);
}

void HorizontalLayout::DoLayout() {
    Node* n = GetNode();
    Rect r = n->LocalRect();
    float x = r.x + paddingLeft;
    // The middle of the height left between the paddings. With y from -50 to 50, paddingTop 20 and
    // paddingBottom 0 it is -50 + 40 = -10.
    float midY = r.y + paddingBottom + (r.height - paddingTop - paddingBottom) / 2;
    ForLaidOut(n, [&](Node* c) {
        c->SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
        Vector2 s = c->Size();
        float w = s.x * std::abs(c->LocalScale().x), h = s.y * std::abs(c->LocalScale().y);
        // The position is that of the pivot: x is moved right by the part of the width left of it,
        // and midY by the pivot's distance from the child's middle.
        c->SetLocalPosition({x + w * c->Pivot().x, midY + h * (c->Pivot().y - 0.5f), c->LocalPosition().z});
        x += w + spacing;
    });
}

float GridLayout::PreferredHeight() {
    int count = 0;
    ForLaidOut(GetNode(), [&](Node*) { ++count; });
    // At least one column, since the next line divides by it.
    int cols = std::max(columns, 1);
    // Rounds up, so a part-filled row counts as a whole one: 7 children in 3 columns give (7 + 2)
    // / 3 = 3 rows.
    int rows = (count + cols - 1) / cols;
    // There is no bottom padding field, so the top one counts for both ends. Three rows of height
    // 100 with spacing 10 and paddingTop 5 give 10 + 300 + 20 = 330.
    return paddingTop * 2 + (rows > 0 ? rows * cellSize.y + (rows - 1) * spacing.y : 0);
}

void GridLayout::DoLayout() {
    Node* n = GetNode();
    Rect r = n->LocalRect();
    int cols = std::max(columns, 1);
    int k = 0;
    ForLaidOut(n, [&](Node* c) {
        // k counts laid-out children, not child indices, so hidden ones leave no gap. With 3
        // columns the fifth child (k = 4) lands in row 1, column 1.
        int row = k / cols, col = k % cols;
        ++k;
        c->SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
        c->SetSize(cellSize);
        float left = r.x + paddingLeft + col * (cellSize.x + spacing.x);
        float top = r.y + r.height - paddingTop - row * (cellSize.y + spacing.y);
        c->SetLocalPosition({left + cellSize.x * c->Pivot().x, top - cellSize.y * (1 - c->Pivot().y), c->LocalPosition().z});
    });
}

void ContentSizeFitter::DoLayout() {
    Node* n = GetNode();
    // horizontal doubles as fitWidth: when the width is not fitted, a wrapping text is measured at
    // the node's present width and just its height follows the content.
    Vector2 p = PreferredSizeOf(n, horizontal);
    Vector2 cur = n->Size();
    n->SetSize({horizontal ? p.x : cur.x, vertical ? p.y : cur.y});
}

// ---------------------------------------------------------------- controls

bool Selectable::IsInteractable() const {
    if (!interactable || !IsActiveAndEnabled()) return false;
    // Starts at the control's own node and goes up to the root. A disabled or inactive group does
    // not block.
    for (Node* n = GetNode(); n; n = n->Parent())
        if (auto* g = n->GetComponent<CanvasGroup>(); g && g->IsActiveAndEnabled() && !g->interactable) return false;
    return true;
}

void Button::Click() {
    // Checked here and not in OnPointerClick, so calls from code respect the disabled state too.
    if (!IsInteractable()) return;
    onClick_.Emit();
}

// Leaves the group so that its list keeps no pointer to a dead toggle. ~ToggleGroup clears group_
// in its members in turn, so either may be destroyed first.
Toggle::~Toggle() { SetGroup(nullptr); }

void Toggle::SetGroup(ToggleGroup* group) {
    if (group_ == group) return;
    if (group_) std::erase(group_->toggles_, this);
    group_ = group;
    if (group_) {
        group_->toggles_.push_back(this);
        // A toggle that joins while on turns the others off, so the newest member wins.
        if (isOn_) group_->Turned(this);
    }
}

void Toggle::Refresh() {
    if (Node* c = checkmark.Get()) c->SetActive(isOn_);
}

void Toggle::SetIsOnWithoutNotify(bool on) {
    // The group is not told either, so another member that is on stays on.
    isOn_ = on;
    Refresh();
}

void Toggle::SetIsOn(bool on) {
    if (on == isOn_) return;
    // A tap on the active member of such a group therefore does nothing; it goes off when another
    // one is turned on.
    if (!on && group_ && !group_->allowSwitchOff && group_->ActiveToggle() == this) return;  // one stays on
    isOn_ = on;
    Refresh();
    // The others go off, and their listeners hear of it, before this toggle's own listeners are
    // told that it is on.
    if (on && group_) group_->Turned(this);
    onValueChanged_.Emit(on);
}

void Toggle::OnPointerClick(const PointerEvent&) {
    if (!IsInteractable()) return;
    SetIsOn(!isOn_);
}

ToggleGroup::~ToggleGroup() {
    for (Toggle* t : toggles_) t->group_ = nullptr;
}

Toggle* ToggleGroup::ActiveToggle() const {
    for (Toggle* t : toggles_)
        if (t->isOn_) return t;
    return nullptr;
}

void ToggleGroup::Turned(Toggle* on) {
    // Loops over a copy because a listener may call SetGroup, which changes toggles_. The fields
    // are written directly since SetIsOn(false) could refuse to turn off the group's active
    // member.
    for (Toggle* t : std::vector<Toggle*>(toggles_))
        if (t != on && t->isOn_) {
            t->isOn_ = false;
            t->Refresh();
            t->onValueChanged_.Emit(false);
        }
}

// ---------------------------------------------------------------- InputField

namespace {
size_t CodePoints(std::string_view s) {
    size_t n = 0;
    // UTF-8 continuation bytes have the form 10xxxxxx; counting the others counts characters by
    // their first byte. The bytes C3 A9 count as one.
    for (unsigned char c : s) n += (c & 0xC0) != 0x80;
    return n;
}
// Keeps at most `limit` code points of valid UTF-8 (invalid bytes are dropped).
std::string CleanUtf8(std::string_view s, size_t limit) {
    std::string out;
    size_t count = 0;
    // A limit of 0 means no limit, so callers must deal with "no room left" themselves.
    for (size_t i = 0; i < s.size() && (limit == 0 || count < limit);) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        // The lead byte's top bits give the length: E2 >> 4 is 14, so E2 82 AC is read as three
        // bytes. A stray continuation byte such as 82 matches no pattern and gets 0.
        size_t len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        bool ok = len > 0 && i + len <= s.size();
        for (size_t k = 1; ok && k < len; ++k) ok = (static_cast<unsigned char>(s[i + k]) & 0xC0) == 0x80;
        if (!ok) {
            // Skips a single byte, so a valid character right after a broken one is still found.
            ++i;
            continue;
        }
        // Control characters below 0x20, line breaks included, are left out and do not use up the
        // limit; tab is kept.
        if (c >= 0x20 || c == '\t') {
            out.append(s.substr(i, len));
            ++count;
        }
        i += len;
    }
    return out;
}
}  // namespace

InputField::~InputField() {
    // The engine refers to the focused field, so a field that has focus gives it up before it goes
    // away.
    if (Engine* e = GetEngine(); e && e->Focused() == this) e->SetFocus(nullptr, nullptr);
}

void InputField::Refresh() {
    if (textComponent) textComponent->SetText(text_);
    if (placeholder && placeholder->GetNode()) placeholder->GetNode()->SetActive(text_.empty());
}

void InputField::SetText(std::string text) {
    std::string clean = CleanUtf8(text, characterLimit > 0 ? static_cast<size_t>(characterLimit) : 0);
    // Compared after cleaning: with a limit of 3, setting "abcd" over "abc" sends no signal. The
    // refresh still runs, which brings a newly assigned textComponent up to date.
    if (clean == text_) {
        Refresh();
        return;
    }
    text_ = std::move(clean);
    Refresh();
    onValueChanged_.Emit(text_);
}

void InputField::Focus() {
    if (!IsInteractable()) return;
    if (Engine* e = GetEngine()) e->SetFocus(this, GetNode());
}

void InputField::Unfocus() {
    if (Engine* e = GetEngine(); e && e->Focused() == this) e->SetFocus(nullptr, nullptr);
}

void InputField::OnFocusChanged(bool focused) {
    bool was = focused_;
    focused_ = focused;
    // Sent just on the change from focused to not focused, after focused_ is updated, so a
    // listener sees IsFocused() false.
    if (was && !focused) onEndEdit_.Emit(text_);
}

void InputField::OnTextInput(std::string_view utf8) {
    if (readOnly || !focused_) return;
    // Characters still allowed: limit 5 with 3 present leaves 2. The min stops the unsigned
    // subtraction from wrapping when the text is already longer than a limit lowered later.
    size_t room = characterLimit > 0 ? static_cast<size_t>(characterLimit) - std::min(CodePoints(text_), static_cast<size_t>(characterLimit)) : 0;
    // Must return here, because CleanUtf8 would take a room of 0 as no limit.
    if (characterLimit > 0 && room == 0) return;
    std::string add = CleanUtf8(utf8, room);
    if (add.empty()) return;
    text_ += add;
    Refresh();
    onValueChanged_.Emit(text_);
}

void InputField::OnEditKey(Key key) {
    if (!focused_) return;
    // Handled before the readOnly test, so Enter ends the focus of a read-only field too.
    if (key == Key::Enter) {
        Unfocus();
        return;
    }
    if (readOnly) return;
    if (key == Key::Backspace && !text_.empty()) {
        // Steps back over continuation bytes to the start of the last character and cuts there.
        // For 61 E2 82 AC, i goes from 3 to 1 and 61 remains.
        size_t i = text_.size() - 1;
        while (i > 0 && (static_cast<unsigned char>(text_[i]) & 0xC0) == 0x80) --i;
        text_.erase(i);
        Refresh();
        onValueChanged_.Emit(text_);
    }
}

// ---------------------------------------------------------------- ScrollList

void ScrollList::Awake() {
    if (!GetNode()->GetComponent<RectMask>()) GetNode()->AddComponent<RectMask>();
    Place();
}

void ScrollList::Place() {
    Node* c = content.Get();
    if (!c) return;
    Node* view = GetNode();
    float viewH = view->Size().y;
    float contentH = c->Size().y;
    // How far the content can travel, 0 when it fits the view.
    float range = std::max(0.f, contentH - viewH);
    // Content hangs from the viewport's top edge.
    c->SetAnchors({c->AnchorMin().x, 1}, {c->AnchorMax().x, 1});
    c->SetPivot({c->Pivot().x, 1});
    // position_ is a fraction, so it holds when the content's size changes. A view of 300 and
    // content of 1000 give a range of 700, and position 0.5 lifts the content by 350.
    c->SetAnchoredPosition({c->AnchoredPosition().x, position_ * range});
}

void ScrollList::SetVerticalPosition(float position) {
    float p = std::clamp(position, 0.f, 1.f);
    // Compared with the clamped value, so pushing further past either end sends no signal.
    bool changed = p != position_;
    position_ = p;
    Place();
    if (changed) onValueChanged_.Emit(position_);
}

bool ScrollList::OnDrag(const PointerEvent& e) {
    Node* c = content.Get();
    if (!c) return false;
    float range = std::max(0.f, c->Size().y - GetNode()->Size().y);
    // Content that fits has nothing to scroll, and the range is divided by below. The result is
    // true as for a drag that scrolls; false is kept for a list without content.
    if (range <= 0) return true;
    // Dragging up shows what lies further down.
    SetVerticalPosition(position_ + e.delta.y / range);
    return true;
}

// ---------------------------------------------------------------- Dropdown

void Dropdown::Refresh() {
    // options is public and may shrink after the value was set, so the index is checked here again
    // and a bad one shows an empty caption.
    if (captionText) captionText->SetText(value_ >= 0 && value_ < static_cast<int>(options.size()) ? options[value_] : std::string());
}

void Dropdown::SetValueWithoutNotify(int value) {
    // With 3 options, 7 becomes 2 and -1 becomes 0. The empty case is apart because clamp needs
    // its upper bound not below its lower one.
    value_ = options.empty() ? 0 : std::clamp(value, 0, static_cast<int>(options.size()) - 1);
    Refresh();
}

void Dropdown::SetValue(int value) {
    int before = value_;
    SetValueWithoutNotify(value);
    // Tells of a change after clamping: with 3 options and value 2, SetValue(9) sends nothing.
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
    // Anchored to all corners with no size delta, so the catcher fills its whole parent area.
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
        // Items hang below the control, taking its position as its middle. With at.y 0, height 60
        // and itemHeight 80, the first is centred at -30 - 40 = -70 and the second at -150.
        item->SetPosition({at.x, at.y - size.y / 2 - itemHeight * (static_cast<float>(i) + 0.5f), at.z});
        auto* bg = item->AddComponent<Image>();
        bg->color = i == static_cast<size_t>(value_) ? Color(0.85f, 0.85f, 0.85f) : Color::White();
        int index = static_cast<int>(i);
        item->AddComponent<Button>()->AddListener([this, index] {
            // Closes first, so listeners of the value change find IsOpen() false and may open the
            // list again.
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

void Dropdown::Hide() {
    if (Node* l = list_.Get()) l->Destroy();
    // Cleared at once, so IsOpen() is false from here on, whatever the moment the node really
    // goes.
    list_ = NodeRef();
}

// ---------------------------------------------------------------- SpriteAnimation

const std::string& SpriteAnimation::CurrentState() const {
    // A reference is returned, so the empty name for a stopped animation must outlive the call.
    static const std::string kNone;
    return playing_ >= 0 ? states_[static_cast<size_t>(playing_)].name : kNone;
}

void SpriteAnimation::Play(std::string_view state) {
    size_t i = lastPlayed_;
    // The bounds test comes first because the states may have been edited down since the last
    // play.
    if (i >= states_.size() || states_[i].name != state) {
        i = FindState(state);
        // An unknown name leaves the animation that is running untouched.
        if (i == states_.size()) return;
    }
    PlayState(i);
}

size_t SpriteAnimation::StateIndex(std::string_view state) const {
    size_t i = 0;
    while (i < states_.size() && states_[i].name != state) ++i;
    return i;
}

namespace {
// Out of line, so that PlayState saves no registers for making the message.
[[gnu::cold, gnu::noinline]] void NoStateAt(size_t index) { Log::Error("animation state not found: #" + std::to_string(index)); }
}  // namespace

void SpriteAnimation::PlayState(size_t index) {
    if (index >= states_.size()) [[unlikely]] {
        NoStateAt(index);
        return;
    }
    lastPlayed_ = index;
    playing_ = static_cast<int>(index);
    // Listed for Update from the first play on: a stopped animation costs a check per frame while
    // live, less than leaving the list and joining it again on every roll.
    SetWantsUpdate(true);
    startTime_ = GetEngine() ? GetEngine()->Time() : 0;
    // No frame has this index, so Show(0) sets the image even when the same state is replayed from
    // frame 0.
    shown_ = static_cast<size_t>(-1);
    Show(0);
}

// Out of line, so that Play's common path keeps few registers to save.
size_t SpriteAnimation::FindState(std::string_view state) {
    const size_t i = StateIndex(state);
    if (i == states_.size()) Log::Error("animation state not found: " + std::string(state));
    return i;
}

void SpriteAnimation::Stop() { playing_ = -1; }

void SpriteAnimation::Show(size_t frame) {
    // Needs playing_ >= 0; PlayState and Update see to that before they call.
    const State& s = states_[static_cast<size_t>(playing_)];
    if (frame == shown_ || frame >= s.frames.size()) return;
    shown_ = frame;
    ShowFound(frame);
}

void SpriteAnimation::ShowFound(size_t frame) {
    Image* img = TargetImage();
    if (!img) return;
    // Replays show sprites found before; the lookup by name stays out of line, so this path keeps
    // few registers to save.
    if (Engine* e = GetEngine()) {
        const Resources& res = e->GetResources();
        // The stored sprites count just while the resources object, its cache generation and the
        // states' version are the ones they were found under. Otherwise ShowByName starts the
        // table afresh.
        if (foundIn_ == &res && foundGeneration_ == res.CacheGeneration() && foundVersion_ == statesVersion_) {
            const Found& hit = found_[foundStart_[static_cast<size_t>(playing_)] + frame];
            if (hit.sprite) {
                img->SetSprite(hit.atlas, hit.sprite);
                return;
            }
        }
    }
    ShowByName(img, frame);
}

[[gnu::noinline]] void SpriteAnimation::ShowByName(Image* img, size_t frame) {
    const size_t state = static_cast<size_t>(playing_);
    const State& s = states_[state];
    Engine* e = GetEngine();
    if (!e) {
        // Without an engine there is no cache to fill; the image keeps the names and looks them up
        // itself later.
        img->SetSprite(s.atlas, s.frames[frame]);
        return;
    }
    const Resources& res = e->GetResources();
    if (foundIn_ != &res || foundGeneration_ != res.CacheGeneration() || foundVersion_ != statesVersion_) ForgetFound(res);
    Found& hit = found_[foundStart_[state] + frame];
    img->SetSprite(s.atlas, s.frames[frame]);
    // A sprite that was not found leaves its entry empty, so the next showing of that frame tries
    // by name again.
    if (img->sprite_) hit = Found{img->atlas_, img->sprite_};
}

void SpriteAnimation::ForgetFound(const Resources& res) {
    foundIn_ = &res;
    foundGeneration_ = res.CacheGeneration();
    foundVersion_ = statesVersion_;
    // Lays all states' frames end to end. States of 6 and 4 frames start at 0 and 6 in a table of
    // 10, so frame 2 of the second state is entry 8.
    foundStart_.resize(states_.size());
    size_t at = 0;
    for (size_t i = 0; i < states_.size(); ++i) {
        foundStart_[i] = at;
        at += states_[i].frames.size();
    }
    found_.assign(at, Found{});
}

[[gnu::noinline]] void SpriteAnimation::FindImage(Node* n) {
    image_ = n->GetComponent<Image>();
    imageAt_ = n->ComponentVersion();
    // Needed besides the pointer, since a node without an Image is a result worth remembering too.
    // A changed component version makes TargetImage search again.
    imageKnown_ = true;
}

void SpriteAnimation::Update() {
    if (playing_ < 0) return;
    const State& s = states_[static_cast<size_t>(playing_)];
    // Such a state stays playing but does not advance past the frame PlayState showed.
    if (s.frames.empty() || s.fps <= 0) return;
    // A clock set back (tests) must not turn into a huge frame index.
    double t = std::max(0.0, GetEngine()->Time() - startTime_);
    // The frame follows from the time since the start, not from a count of updates, so slow frames
    // skip sprites instead of slowing the animation. At 12 fps, 0.5 s is frame 6, which a loop of
    // 4 frames shows as 6 % 4 = 2.
    double at = std::floor(t * s.fps);
    // Capped before the cast, as converting a double too large for the integer type is undefined.
    size_t frame = at < 1e9 ? static_cast<size_t>(std::max(at, 0.0)) : static_cast<size_t>(1e9);
    if (frame >= s.frames.size()) {
        if (s.loop) {
            frame %= s.frames.size();
        } else {
            // The end comes once the last frame's time is over: 4 frames at 12 fps end at 1/3 s.
            // The last frame is shown here in case a slow update jumped over it.
            Show(s.frames.size() - 1);
            // Copied, and stopped before the signal, because a listener may edit the states, which
            // can invalidate s, or call Play, which a later Stop would cancel.
            std::string name = s.name;
            Stop();
            onEnd_.Emit(name);
            return;
        }
    }
    Show(frame);
}

// ---------------------------------------------------------------- TweenAnimation

void TweenAnimation::Awake() {
    // A start value given as data is kept; otherwise the node's present one is read once, before a
    // tween moves it.
    if (hasFrom || captured_) return;
    captured_ = true;
    Node* n = GetNode();
    switch (kind) {
        case Kind::LocalMove: from = n->LocalPosition(); break;
        case Kind::AnchorMove: from = {n->AnchoredPosition().x, n->AnchoredPosition().y, 0}; break;
        case Kind::Scale: from = n->LocalScale(); break;
        case Kind::Rotate: fromValue = n->LocalRotation(); break;
        case Kind::Fade:
            // The group is preferred to the graphic, in the same order as in Ensure, so the start
            // value belongs to the object that is faded.
            if (auto* g = n->GetComponent<CanvasGroup>()) fromValue = g->alpha;
            else if (auto* gr = n->GetComponent<Graphic>()) fromValue = gr->color.a;
            break;
        case Kind::Color:
            if (auto* gr = n->GetComponent<Graphic>()) fromColor = gr->color;
            break;
    }
    hasFrom = true;
}

void TweenAnimation::OnEnable() {
    if (autoPlay_) Restart();
}

void TweenAnimation::OnDestroy() {
    // The tween's completion callback holds this, so the tween must end with the component.
    if (tween_) tween_->Kill();
    tween_.reset();
}

void TweenAnimation::Ensure() {
    // A live tween is reused as built, so later changes to duration, to or the other settings have
    // no effect until a new one is made.
    if (tween_ && tween_->IsActive()) return;
    Engine* e = GetEngine();
    if (!e) return;
    // Reached when a caller plays the tween before Awake has run; the start value has to be read
    // before From uses it.
    if (!hasFrom) Awake();
    Node* n = GetNode();
    TweenManager& tm = e->Tweens();
    switch (kind) {
        case Kind::LocalMove: tween_ = tm.LocalMove(n, to, duration); tween_->From(from); break;
        case Kind::AnchorMove: tween_ = tm.AnchorMove(n, {to.x, to.y}, duration); tween_->From(Vector2{from.x, from.y}); break;
        case Kind::Scale: tween_ = tm.Scale(n, to, duration); tween_->From(from); break;
        case Kind::Rotate: tween_ = tm.Rotate(n, toValue, duration); tween_->From(fromValue); break;
        case Kind::Fade: {
            Component* c = n->GetComponent<CanvasGroup>();
            if (!c) c = n->GetComponent<Graphic>();
            tween_ = tm.Fade(c, toValue, duration);
            tween_->From(fromValue);
            break;
        }
        case Kind::Color:
            tween_ = tm.ColorTo(n->GetComponent<Graphic>(), toColor, duration);
            tween_->From(fromColor.r, fromColor.g, fromColor.b, fromColor.a);
            break;
    }
    // Auto-kill is off so that a finished tween stays usable: PlayBackwards, Rewind and Restart
    // then work on the same one.
    tween_->SetEase(ease)->SetDelay(delay)->SetLoops(loops, loopType)->SetAutoKill(false);
    tween_->OnComplete([this] { onComplete_.Emit(); });
    // Puts a new tween at its start value; the caller then decides which way it runs.
    tween_->Rewind();
}

void TweenAnimation::PlayForward() {
    // Without an engine Ensure may leave tween_ empty, and the call then does nothing; the three
    // methods below work alike.
    Ensure();
    if (tween_) tween_->PlayForward();
}

void TweenAnimation::PlayBackwards() {
    Ensure();
    if (tween_) tween_->PlayBackwards();
}

void TweenAnimation::Restart() {
    Ensure();
    if (tween_) tween_->Restart();
}

void TweenAnimation::Rewind() {
    Ensure();
    if (tween_) tween_->Rewind();
}



}  // namespace ludo
