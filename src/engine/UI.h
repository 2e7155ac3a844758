#pragma once
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Backend.h"
#include "engine/Component.h"
#include "engine/Engine.h"
#include "engine/Math.h"
#include "engine/Resources.h"
#include "engine/Signal.h"
#include "engine/Tween.h"

namespace ludo {

// ---------------------------------------------------------------- drawing

// Something drawn in the node's rectangle. raycastTarget makes it a tap target (an invisible one when
// its colour is transparent: that is how tap catchers and input blockers are made).
class Graphic : public Component, public Fadeable, public Colorable {
public:
    Color color = Color::White();
    bool raycastTarget = true;
    bool grey = false;  // the disabled look

    float Alpha() const override { return color.a; }
    void SetAlpha(float a) override { color.a = a; }
    Color GetColor() const override { return color; }
    void SetColor(Color c) override { color = c; }

    // Fills in what this kind of graphic adds to a draw command; false when there is nothing to draw.
    virtual bool BuildCommand(DrawCommand& cmd, Engine& engine) = 0;

protected:
    Graphic() { SetRole(RoleGraphic); }
};

// A sprite from an atlas, or a plain coloured rectangle when it has none.
class Image : public Graphic {
public:
    FillMethod fillMethod = FillMethod::None;
    float fillAmount = 1;  // 0..1
    bool fillClockwise = true;

    // Looks the sprite up now when the node is in a live scene, else on first draw. Unknown names
    // log an error and draw nothing until a valid sprite is set.
    void SetSprite(std::string atlas, std::string sprite);
    void SetSprite(const std::shared_ptr<const Atlas>& atlas, const Sprite* sprite) {
        // Inline: frame animations and dice faces set sprites of the atlas they show again and again.
        if (!fromSprite_ || atlas_ != atlas || !atlas || !sprite) {
            SetSpriteOfAtlas(atlas, sprite);
        } else {
            // Written whether or not it changed: a die face is as likely new as not, a branch on it
            // would be guessed wrong half the time. The atlas keeps the sprite, so its name is copied
            // only when asked for (the same name again, if it was the same sprite).
            sprite_ = sprite;
            spriteArg_ = sprite;
            nameDue_ = true;
        }
    }
    void ClearSprite();
    // Shows a whole picture file (a downloaded avatar, a generated code) instead of a sprite.
    void SetPicture(std::string file);
    const std::string& PictureFile() const { return picture_; }
    const std::string& AtlasName() const { return atlasName_; }
    const std::string& SpriteName() const {
        if (nameDue_) {
            spriteName_ = spriteArg_->name;
            nameDue_ = false;
        }
        return spriteName_;
    }
    const Sprite* GetSprite();
    // Sets the node's size to the sprite's natural size.
    void SetNativeSize();
    void SetFillAmount(float amount);

    bool BuildCommand(DrawCommand& cmd, Engine& engine) override;

protected:
    bool QuietOnActivity() const override { return IsExactly(this); }

private:
    friend class SpriteAnimation;
    void SetSpriteOfAtlas(const std::shared_ptr<const Atlas>& atlas, const Sprite* sprite);
    bool Resolve();
    std::string atlasName_, picture_;
    mutable std::string spriteName_;  // out of date while nameDue_: then it is spriteArg_'s name
    mutable bool nameDue_ = false;
    std::shared_ptr<const Atlas> atlas_;
    const Sprite* sprite_ = nullptr;
    const Sprite* spriteArg_ = nullptr;
    bool resolved_ = true;
    bool fromSprite_ = false;  // the names came from atlas_ and spriteArg_ as they stand
};

// UTF-8 text. Given a key (SetKey), shows the localised text of the key (Engine::Localize).
class Text : public Graphic {
public:
    Text() { raycastTarget = false; }
    const std::string& GetText() const { return text_; }
    void SetText(std::string text);
    const std::string& Key() const { return key_; }
    void SetKey(std::string key);
    float FontSize() const { return fontSize_; }
    void SetFontSize(float size);
    TextAlign align = TextAlign::MiddleCenter;
    bool Wrap() const { return wrap_; }
    void SetWrap(bool wrap);
    float lineSpacing = 1;
    // Size of the text laid out without a width limit (or wrapped at wrapWidth when > 0).
    Vector2 PreferredSize(float wrapWidth = 0);

    bool BuildCommand(DrawCommand& cmd, Engine& engine) override;

protected:
    void Awake() override;
    bool QuietOnActivity() const override { return IsExactly(this); }

private:
    std::string text_, key_;
    float fontSize_ = 30;
    bool wrap_ = true;
    // measuring cache
    std::string measuredText_;
    float measuredFont_ = -1, measuredWrap_ = -1;
    Vector2 measured_;
};

// A drawing layer: with overrideSorting its subtree is drawn (and hit) in the order of sortingOrder,
// above layers of lower order, whatever its place in the tree. The dialog stack sets these.
class Canvas : public Component {
public:
    Canvas() { SetRole(RoleCanvas); }
    bool overrideSorting = false;
    int sortingOrder = 0;
};

// Opacity over a subtree, and whether the subtree takes taps.
class CanvasGroup : public Component, public Fadeable {
public:
    CanvasGroup() { SetRole(RoleGroup); }
    float alpha = 1;
    bool interactable = true;
    bool blocksRaycasts = true;
    float Alpha() const override { return alpha; }
    void SetAlpha(float a) override { alpha = a; }

protected:
    bool QuietOnActivity() const override { return IsExactly(this); }
};

// Clips the drawing of its subtree (and taps on it) to the node's rectangle.
class RectMask : public Component {
public:
    RectMask() { SetRole(RoleMask); }

protected:
    bool QuietOnActivity() const override { return IsExactly(this); }
};

// ---------------------------------------------------------------- layout

// Each frame, sizes are settled first (fitters, deepest first), then layout groups place children.
class LayoutComponent : public Component {
public:
    virtual void DoLayout() = 0;
    virtual int LayoutPass() const { return 1; }

protected:
    LayoutComponent() { SetRole(RoleLayout); }
};

// Preferred sizes a parent layout or a fitter uses instead of the content's own.
class LayoutElement : public Component {
public:
    float preferredWidth = -1;  // < 0: unset
    float preferredHeight = -1;
    bool ignoreLayout = false;

protected:
    bool QuietOnActivity() const override { return IsExactly(this); }
};

// Stacks the active children top to bottom.
class VerticalLayout : public LayoutComponent {
public:
    float paddingLeft = 0, paddingRight = 0, paddingTop = 0, paddingBottom = 0;
    float spacing = 0;
    bool controlChildWidth = false;  // stretch children to the inner width
    void DoLayout() override;
    float PreferredHeight();
};

// Lays the active children out left to right.
class HorizontalLayout : public LayoutComponent {
public:
    float paddingLeft = 0, paddingRight = 0, paddingTop = 0, paddingBottom = 0;
    float spacing = 0;
    void DoLayout() override;
    float PreferredWidth();
};

// Cells of one size in rows of `columns`, from the top-left (flag and avatar pickers).
class GridLayout : public LayoutComponent {
public:
    Vector2 cellSize{100, 100};
    Vector2 spacing{0, 0};
    int columns = 1;
    float paddingLeft = 0, paddingTop = 0;
    void DoLayout() override;
    float PreferredHeight();
};

// Sizes its node to the preferred size of its content: a text on the node, a vertical layout, or an image's sprite.
class ContentSizeFitter : public LayoutComponent {
public:
    bool horizontal = false;
    bool vertical = false;
    void DoLayout() override;
    int LayoutPass() const override { return 0; }
};

// Preferred size of a node's content (used by layouts and fitters). Without fitWidth a wrapping text
// keeps the node's width and only its height is asked for.
Vector2 PreferredSizeOf(Node* node, bool fitWidth = true);

// ---------------------------------------------------------------- controls

class Selectable : public Component, public PointerHandler {
public:
    bool interactable = true;
    // interactable, active, and no fade group above forbids it.
    bool IsInteractable() const;
};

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

class ToggleGroup;

// An on/off switch; in a group exactly one member is on (unless the group allows none).
class Toggle : public Selectable {
public:
    ~Toggle() override;
    bool IsOn() const { return isOn_; }
    void SetIsOn(bool on);  // notifies listeners when it changes
    void SetIsOnWithoutNotify(bool on);
    Signal<bool>& OnValueChanged() { return onValueChanged_; }
    void SetGroup(ToggleGroup* group);
    ToggleGroup* Group() const { return group_; }
    // Shown while on (the check mark); optional.
    NodeRef checkmark;
    void OnPointerClick(const PointerEvent&) override;

protected:
    void Awake() override { Refresh(); }

private:
    friend class ToggleGroup;
    void Refresh();
    bool isOn_ = false;
    ToggleGroup* group_ = nullptr;
    Signal<bool> onValueChanged_;
};

class ToggleGroup : public Component {
public:
    ~ToggleGroup() override;
    bool allowSwitchOff = false;
    Toggle* ActiveToggle() const;
    const std::vector<Toggle*>& Toggles() const { return toggles_; }

private:
    friend class Toggle;
    void Turned(Toggle* on);
    std::vector<Toggle*> toggles_;
};

// One line (or more) of editable text. Takes typed text while focused (after a tap).
class InputField : public Selectable, public TextReceiver {
public:
    ~InputField() override;
    const std::string& GetText() const { return text_; }
    void SetText(std::string text);  // no end-of-edit notice
    bool readOnly = false;
    int characterLimit = 0;  // code points; 0 = none
    Text* textComponent = nullptr;
    Text* placeholder = nullptr;
    Signal<const std::string&>& OnValueChanged() { return onValueChanged_; }
    Signal<const std::string&>& OnEndEdit() { return onEndEdit_; }
    bool IsFocused() const { return focused_; }
    void Focus();
    void Unfocus();

    void OnPointerClick(const PointerEvent&) override { Focus(); }
    void OnTextInput(std::string_view utf8) override;
    void OnEditKey(Key key) override;
    void OnFocusChanged(bool focused) override;

protected:
    void Awake() override { Refresh(); }
    void OnDisable() override { Unfocus(); }

private:
    void Refresh();
    std::string text_;
    bool focused_ = false;
    Signal<const std::string&> onValueChanged_, onEndEdit_;
};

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

// A choice from a list: a tap opens the options above everything, a tap on one picks it.
class Dropdown : public Selectable {
public:
    std::vector<std::string> options;
    Text* captionText = nullptr;
    float itemHeight = 80;
    int Value() const { return value_; }
    void SetValue(int value);  // notifies when it changes
    void SetValueWithoutNotify(int value);
    Signal<int>& OnValueChanged() { return onValueChanged_; }
    bool IsOpen() const { return static_cast<bool>(list_); }
    void Show();
    void Hide();
    void OnPointerClick(const PointerEvent&) override;

protected:
    void Awake() override { Refresh(); }
    void OnDisable() override { Hide(); }

private:
    void Refresh();
    int value_ = 0;
    NodeRef list_;
    Signal<int> onValueChanged_;
};

// ---------------------------------------------------------------- animation

// Frame-by-frame sprite animation of the Image on the same node (the rolling die). Quiet on
// activity changes; it takes Update once it has been played.
class SpriteAnimation : public Component {
public:
    struct State {
        std::string name;
        std::string atlas;
        std::vector<std::string> frames;
        float fps = 12;
        bool loop = true;
    };
    const std::vector<State>& States() const { return states_; }
    // For changing the states: the sprites found for the old frames are forgotten. Edit through the
    // returned list before the next Play or frame; ask again for later edits.
    std::vector<State>& EditStates() {
        ++statesVersion_;
        return states_;
    }
    void Play(std::string_view state);
    // By place in States(), for callers that play one state again and again: they look it up once
    // (StateIndex gives States().size() for a name there is none of) and skip the name each time.
    size_t StateIndex(std::string_view state) const;
    void PlayState(size_t index);
    void Stop();
    bool IsPlaying() const { return playing_ >= 0; }
    const std::string& CurrentState() const;
    // Called when a non-looping state reaches its last frame.
    Signal<const std::string&>& OnEnd() { return onEnd_; }

protected:
    void Update() override;
    bool QuietOnActivity() const override { return IsExactly(this); }

private:
    void Show(size_t frame);
    void ShowFound(size_t frame);
    void ShowByName(Image* img, size_t frame);
    size_t FindState(std::string_view state);  // states_.size() when there is none of that name
    void ForgetFound(const Resources& res);
    Image* TargetImage() {
        Node* n = GetNode();
        if (!n) return nullptr;
        if (!imageKnown_ || imageAt_ != n->ComponentVersion()) FindImage(n);
        return image_;
    }
    void FindImage(Node* n);
    // The sprites the frames were found to be, so that playing again needs no lookup by name: valid
    // while the states, the resources and their cache stay as they were when found.
    struct Found {
        std::shared_ptr<const Atlas> atlas;
        const Sprite* sprite = nullptr;
    };
    std::vector<Found> found_;         // every state's frames, one state after the other
    std::vector<size_t> foundStart_;   // per state, where its frames begin in found_
    const Resources* foundIn_ = nullptr;
    uint64_t foundGeneration_ = 0;
    uint64_t foundVersion_ = 0;
    uint64_t statesVersion_ = 1;  // goes up on EditStates (found_ starts out of date)
    std::vector<State> states_;
    Image* image_ = nullptr;  // the node's Image as of imageAt_ (the node's component version)
    uint32_t imageAt_ = 0;
    bool imageKnown_ = false;
    size_t lastPlayed_ = 0;  // Play looks here first: games play the same state again and again
    int playing_ = -1;
    double startTime_ = 0;
    size_t shown_ = static_cast<size_t>(-1);
    Signal<const std::string&> onEnd_;
};

// A tween set up as data on a node (from a layout): played forward and backward between a start and
// an end value, looped, or started when the node appears.
class TweenAnimation : public Component {
public:
    enum class Kind { LocalMove, AnchorMove, Scale, Rotate, Fade, Color };
    Kind kind = Kind::LocalMove;
    Vector3 to;
    Color toColor;
    float toValue = 0;        // Rotate degrees, Fade alpha
    bool hasFrom = false;     // else the value at Awake is the start
    Vector3 from;
    Color fromColor;
    float fromValue = 0;
    double duration = 0.3;
    double delay = 0;
    Ease ease = Ease::OutQuad;
    int loops = 1;
    LoopType loopType = LoopType::Restart;
    std::string id;  // to tell several animations of one node apart
    // Restarts whenever the node becomes active.
    bool AutoPlay() const { return autoPlay_; }
    void SetAutoPlay(bool autoPlay) {
        autoPlay_ = autoPlay;
        RecheckQuiet();
    }

    void PlayForward();
    void PlayBackwards();
    void Restart();
    void Rewind();  // back to the start value, paused
    void Pause() {
        if (tween_) tween_->Pause();
    }
    bool IsPlaying() const { return tween_ && tween_->IsPlaying() && !tween_->IsComplete(); }
    bool IsAtStart() const { return !tween_ || !tween_->IsActive() || tween_->Position() <= 0; }
    bool IsAtEnd() const { return tween_ && tween_->IsActive() && tween_->IsComplete(); }
    Signal<>& OnComplete() { return onComplete_; }

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDestroy() override;
    // Without autoPlay it has nothing to do on activity changes.
    bool QuietOnActivity() const override { return IsExactly(this) && !autoPlay_; }

private:
    void Ensure();
    bool autoPlay_ = false;
    TweenPtr tween_;
    Signal<> onComplete_;
    bool captured_ = false;
};

}  // namespace ludo
