/*
 * Builds node trees with their components from JSON layouts and hangs them under the scene. It
 * works in two passes: BuildNode makes the nodes, attaches the components and queues their
 * settings, templates included; ConfigureAll then reads the queued settings through Props, once
 * the nodes they refer to exist. Each Instantiate function makes its own LayoutBuilder and hands
 * the detached tree to Finish, which attaches it only if both passes succeeded. Props readers do
 * not stop at a fault: they note the first one in a string their caller owns and return a default,
 * and the builder later turns that note into an error with file and node path.
 */
#include "engine/Layout.h"

#include <cmath>
#include <map>

#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/ContentSizeFitter.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/GridLayout.h"
#include "engine/ui/HorizontalLayout.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/LayoutElement.h"
#include "engine/ui/RectMask.h"
#include "engine/ui/ScrollList.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/SpriteAnimation.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/ToggleGroup.h"
#include "engine/ui/TweenAnimation.h"
#include "engine/ui/VerticalLayout.h"
#include "foundation/log/Log.h"

namespace ludo {

// What a node remembers of its making: the JSON object it was built from and the file that held
// it. InstantiateCopy rebuilds from this, so it must be set on each node a layout creates.
struct LayoutSource {
    JObjectPtr json;
    std::string file;
};

namespace {

// Counts layouts open at once, not depth of nodes: with 16 files being read, a template that needs
// a 17th is refused.
constexpr int kMaxNesting = 16;

// The map lives inside the function so that it exists on first use, even when a behaviour
// registers itself during static initialisation. std::less<> allows lookups by string_view without
// making a string.
std::map<std::string, BehaviourFactory, std::less<>>& Registry() {
    static std::map<std::string, BehaviourFactory, std::less<>> r;
    return r;
}

std::string Quote(std::string_view key) { return "\"" + std::string(key) + "\""; }

}  // namespace

// Registering a name again replaces its factory. A name that a built-in component has is accepted
// here but not reached from layouts, since BuildNode looks among the built-ins first.
void RegisterBehaviour(std::string name, BehaviourFactory factory) { Registry()[std::move(name)] = std::move(factory); }
bool IsBehaviourRegistered(std::string_view name) { return Registry().count(name) != 0; }

// ---------------------------------------------------------------- Props

void Props::Fail(std::string message) {
    // The first fault wins, because later ones are often its consequences. With no error string,
    // faults are dropped and readers just yield their defaults.
    if (error_ && error_->empty()) *error_ = std::move(message);
}

// For a key whose node was found but has no component of the wanted type, e.g. "caption": node
// Label lacks the component.
void Props::FailMissing(std::string_view key, const Node* node) {
    std::string m = Quote(key);
    m += ": node ";
    m += node->Name();
    m += " lacks the component";
    Fail(std::move(m));
}

// A reader without JSON acts as if each key were absent.
JTokenPtr Props::Value(std::string_view key) const { return json_ ? json_->Find(key) : JTokenPtr(); }

bool Props::Has(std::string_view key) const { return static_cast<bool>(Value(key)); }

// An absent key is no fault and gives def. A value of the wrong type also gives def, but leaves a
// fault, so the caller can read on and the build fails at the next check.
std::string Props::String(std::string_view key, std::string_view def) {
    JTokenPtr v = Value(key);
    if (!v) return std::string(def);
    if (v->Type != JType::String) {
        Fail(Quote(key) + " must be text");
        return std::string(def);
    }
    return v->AsString();
}

float Props::Float(std::string_view key, float def) {
    JTokenPtr v = Value(key);
    if (!v) return def;
    // The finite test turns down numbers that come out as infinity or NaN when read as float,
    // before they spread into sizes and positions.
    if (v->Type != JType::Number || !std::isfinite(v->AsFloat())) {
        Fail(Quote(key) + " must be a number");
        return def;
    }
    return v->AsFloat();
}

int Props::Int(std::string_view key, int def) {
    JTokenPtr v = Value(key);
    if (!v) return def;
    double x = v->Type == JType::Number ? v->AsDouble() : 0.5;
    // Accepts 3 and 3.0 but not 3.5. The range is tested before AsInt so that the value fits an
    // int, and the negated form makes NaN fail as well.
    if (v->Type != JType::Number || !(x >= -2147483648.0 && x <= 2147483647.0) || x != std::floor(x)) {
        Fail(Quote(key) + " must be a whole number");
        return def;
    }
    return v->AsInt();
}

bool Props::Bool(std::string_view key, bool def) {
    JTokenPtr v = Value(key);
    if (!v) return def;
    if (v->Type != JType::Bool) {
        Fail(Quote(key) + " must be true or false");
        return def;
    }
    return v->AsBool();
}

// All or nothing: one bad element empties the result. An absent key and an empty list both give an
// empty vector without a fault, so callers that must tell them apart ask Has first.
std::vector<float> Props::Floats(std::string_view key) {
    std::vector<float> out;
    JTokenPtr v = Value(key);
    if (!v) return out;
    JArrayPtr a = v->GetArray();
    if (!a) {
        Fail(Quote(key) + " must be a list of numbers");
        return out;
    }
    for (int32_t i = 0; i < a->Count(); ++i) {
        JTokenPtr x = a->ItemAt(i);
        if (!x || x->Type != JType::Number || !std::isfinite(x->AsFloat())) {
            Fail(Quote(key) + " must be a list of numbers");
            return {};
        }
        out.push_back(x->AsFloat());
    }
    return out;
}

Vector2 Props::Vec2(std::string_view key, Vector2 def) {
    if (!Has(key)) return def;
    auto f = Floats(key);
    if (f.size() != 2) {
        // Floats may have reported a fault already. Fail would keep that one anyway; the test
        // spares building a second message.
        if (error_ && error_->empty()) Fail(Quote(key) + " must be [x, y]");
        return def;
    }
    return {f[0], f[1]};
}

Vector3 Props::Vec3(std::string_view key, Vector3 def) {
    if (!Has(key)) return def;
    auto f = Floats(key);
    if (f.size() != 2 && f.size() != 3) {
        if (error_ && error_->empty()) Fail(Quote(key) + " must be [x, y] or [x, y, z]");
        return def;
    }
    // The two-number form takes z from the default: [2, 3] with a default of (1, 1, 1) gives (2,
    // 3, 1).
    return {f[0], f[1], f.size() == 3 ? f[2] : def.z};
}

// Takes text or a list of three or four numbers; without a fourth the alpha is 1, so [1, 0.5, 0]
// becomes (1, 0.5, 0, 1). List values are not clamped here.
Color Props::ColorValue(std::string_view key, Color def) {
    JTokenPtr v = Value(key);
    if (!v) return def;
    if (v->Type == JType::String) {
        Color c;
        if (Color::Parse(v->AsString().c_str(), &c)) return c;
        Fail(Quote(key) + " must be \"#RRGGBB\" or \"#RRGGBBAA\"");
        return def;
    }
    auto f = Floats(key);
    if (f.size() == 3 || f.size() == 4) return {f[0], f[1], f[2], f.size() == 4 ? f[3] : 1.f};
    if (error_ && error_->empty()) Fail(Quote(key) + " must be a colour");
    return def;
}

// All or nothing like Floats: one element that is not text empties the list and leaves a fault.
std::vector<std::string> Props::Strings(std::string_view key) {
    std::vector<std::string> out;
    JTokenPtr v = Value(key);
    if (!v) return out;
    JArrayPtr a = v->GetArray();
    if (!a) {
        Fail(Quote(key) + " must be a list of texts");
        return out;
    }
    for (int32_t i = 0; i < a->Count(); ++i) {
        JTokenPtr x = a->ItemAt(i);
        if (!x || x->Type != JType::String) {
            Fail(Quote(key) + " must be a list of texts");
            return {};
        }
        out.push_back(x->AsString());
    }
    return out;
}

// Paths start at the root the reader was given, which for component settings is the root of the
// file they stand in. Null without a fault means the key is absent; null with a fault means a bad
// value or no such node.
Node* Props::NodeAt(std::string_view key) {
    JTokenPtr v = Value(key);
    if (!v) return nullptr;
    if (v->Type != JType::String) {
        Fail(Quote(key) + " must be a node path");
        return nullptr;
    }
    Node* n = root_->Find(v->AsString());
    if (!n) Fail(Quote(key) + ": no node \"" + v->AsString() + "\" in the layout");
    return n;
}

// One path that leads nowhere empties the whole list, so a caller does not work with a partial
// set.
std::vector<Node*> Props::Nodes(std::string_view key) {
    std::vector<Node*> out;
    for (const std::string& p : Strings(key)) {
        Node* n = root_->Find(p);
        if (!n) {
            Fail(Quote(key) + ": no node \"" + p + "\" in the layout");
            return {};
        }
        out.push_back(n);
    }
    return out;
}

// ---------------------------------------------------------------- built-in components

namespace {

// The index of the name becomes the enum value ("MiddleCenter" is 4), so this list must keep the
// order of TextAlign. An unknown name leaves *out as it was.
bool ParseAlign(const std::string& s, TextAlign* out) {
    static const char* kNames[] = {"UpperLeft", "UpperCenter", "UpperRight", "MiddleLeft", "MiddleCenter", "MiddleRight", "LowerLeft", "LowerCenter", "LowerRight"};
    for (int i = 0; i < 9; ++i)
        if (s == kNames[i]) {
            *out = static_cast<TextAlign>(i);
            return true;
        }
    return false;
}

// The current field values serve as defaults, so an absent key keeps what the component type
// started with.
void ConfigureGraphic(Graphic* g, Props& p) {
    g->color = p.ColorValue("color", g->color);
    g->raycastTarget = p.Bool("raycast", g->raycastTarget);
    g->grey = p.Bool("grey", g->grey);
}

void ConfigureImage(Image* img, Props& p) {
    ConfigureGraphic(img, p);
    std::string atlas = p.String("atlas"), sprite = p.String("sprite");
    // Naming either one starts the lookup, so a sprite without its atlas, or the reverse, is
    // reported if it cannot be found. With neither, the image is left without a new sprite and
    // that is no fault.
    if (!atlas.empty() || !sprite.empty()) {
        std::shared_ptr<const Atlas> a;
        const Sprite* s = p.GetEngine().GetResources().FindSprite(atlas, sprite, &a);
        // FindSprite also hands back the atlas, which tells a missing atlas from a missing sprite
        // in a found one.
        if (!a)
            p.Fail("atlas \"" + atlas + "\" not found");
        else if (!s)
            p.Fail("sprite \"" + sprite + "\" not found in atlas \"" + atlas + "\"");
        else
            img->SetSprite(a, s);
    }
    std::string fill = p.String("fill", "none");
    if (fill == "radial") img->fillMethod = FillMethod::Radial360;
    else if (fill == "horizontal") img->fillMethod = FillMethod::Horizontal;
    else if (fill == "vertical") img->fillMethod = FillMethod::Vertical;
    else if (fill != "none") p.Fail("\"fill\" must be none, radial, horizontal or vertical");
    img->SetFillAmount(p.Float("fillAmount", 1));
    img->fillClockwise = p.Bool("clockwise", true);
    // Must follow SetSprite, as it takes the size from the sprite. It runs in the second pass, so
    // it overrides the "size" that BuildNode gave the node; without a sprite that size stays.
    if (p.Bool("nativeSize", false)) {
        if (const Sprite* s = img->GetSprite()) p.Self()->SetSize(s->size);
    }
}

void ConfigureText(Text* t, Props& p) {
    ConfigureGraphic(t, p);
    // Read a second time with false as the default: unless the layout asks for it, a text is no
    // raycast target, whatever ConfigureGraphic has just stored.
    t->raycastTarget = p.Bool("raycast", false);
    t->SetText(p.String("text"));
    if (p.Has("key")) t->SetKey(p.String("key"));
    t->SetFontSize(p.Float("fontSize", t->FontSize()));
    t->SetWrap(p.Bool("wrap", t->Wrap()));
    t->lineSpacing = p.Float("lineSpacing", 1);
    t->fit = p.Bool("fit", false);
    if (p.Has("align") && !ParseAlign(p.String("align"), &t->align)) p.Fail("\"align\" must be one of UpperLeft ... LowerRight");
}

void ConfigureSelectable(Selectable* s, Props& p) { s->interactable = p.Bool("interactable", true); }

void ConfigureToggle(Toggle* t, Props& p) {
    ConfigureSelectable(t, p);
    if (Node* c = p.NodeAt("checkmark")) t->checkmark = NodeRef(c);
    if (p.Has("group")) {
        if (auto* g = p.Get<ToggleGroup>("group")) t->SetGroup(g);
    }
    // The state is set after the checkmark and the group, so the toggle already knows both when it
    // changes.
    t->SetIsOnWithoutNotify(p.Bool("isOn", false));
    if (t->IsOn() && t->Group()) t->SetIsOnWithoutNotify(true);
}

void ConfigureInput(InputField* f, Props& p) {
    ConfigureSelectable(f, p);
    f->readOnly = p.Bool("readOnly", false);
    f->characterLimit = p.Int("characterLimit", 0);
    if (p.Has("textComponent")) f->textComponent = p.Get<Text>("textComponent");
    if (p.Has("placeholder")) f->placeholder = p.Get<Text>("placeholder");
    // Set last, once the character limit and the text component are in place.
    f->SetText(p.String("text"));
}

void ConfigureScroll(ScrollList* s, Props& p) {
    if (Node* c = p.NodeAt("content")) s->content = NodeRef(c);
    s->SetVerticalPosition(p.Float("position", 0));
}

void ConfigureDropdown(Dropdown* d, Props& p) {
    ConfigureSelectable(d, p);
    d->options = p.Strings("options");
    // Localised options follow the literal ones, and "value" counts through both: with options
    // ["A"] and one key, the key's text is number 1. Keys are looked up once, here; the list
    // stores the resulting text, not the key.
    for (const std::string& k : p.Strings("optionKeys")) d->options.push_back(p.GetEngine().Localize(k));
    if (p.Has("caption")) d->captionText = p.Get<Text>("caption");
    d->itemHeight = p.Float("itemHeight", d->itemHeight);
    // Comes after the options are filled, since the value is an index into them.
    d->SetValueWithoutNotify(p.Int("value", 0));
}

// Without "states" the animation simply gets none. Each state is read by a Props of its own over
// the nested object.
void ConfigureAnimation(SpriteAnimation* a, Props& p) {
    JTokenPtr states = p.Raw()->Find("states");
    JArrayPtr arr = states ? states->GetArray() : JArrayPtr();
    if (states && !arr) {
        p.Fail("\"states\" must be a list");
        return;
    }
    for (int32_t i = 0; arr && i < arr->Count(); ++i) {
        JObjectPtr o = arr->ItemAt(i)->GetObject();
        if (!o) {
            p.Fail("\"states\" must hold objects");
            return;
        }
        Props sp = p.With(o);
        SpriteAnimation::State st;
        st.name = sp.String("name");
        st.atlas = sp.String("atlas");
        st.frames = sp.Strings("frames");
        st.fps = sp.Float("fps", 12);
        st.loop = sp.Bool("loop", true);
        // Looks up each frame's sprite now, so a misspelt name fails the layout while it loads.
        // The loop goes on after a fault and the state is still added; the failed build then
        // discards the whole tree.
        for (auto& f : st.frames)
            if (!p.GetEngine().GetResources().FindSprite(st.atlas, f)) p.Fail("animation " + st.name + ": sprite \"" + f + "\" not found in atlas \"" + st.atlas + "\"");
        a->EditStates().push_back(std::move(st));
    }
}

void ConfigureTween(TweenAnimation* t, Props& p) {
    static const std::pair<const char*, TweenAnimation::Kind> kKinds[] = {
        {"LocalMove", TweenAnimation::Kind::LocalMove}, {"AnchorMove", TweenAnimation::Kind::AnchorMove}, {"Scale", TweenAnimation::Kind::Scale},
        {"Rotate", TweenAnimation::Kind::Rotate}, {"Fade", TweenAnimation::Kind::Fade}, {"Color", TweenAnimation::Kind::Color}};
    std::string kind = p.String("kind", "LocalMove");
    bool found = false;
    for (auto& [n, k] : kKinds)
        if (kind == n) {
            t->kind = k;
            found = true;
        }
    if (!found) p.Fail("\"kind\" must be LocalMove, AnchorMove, Scale, Rotate, Fade or Color");
    // The kind decides the form of "to" and "from": one number for Rotate and Fade, a colour for
    // Color, a vector for the moves and Scale. So the kind must be settled before they are read.
    bool scalar = t->kind == TweenAnimation::Kind::Rotate || t->kind == TweenAnimation::Kind::Fade;
    if (scalar) {
        t->toValue = p.Float("to", 0);
        // hasFrom follows the presence of the key, not its value: "from": 0 is a real start value
        // and differs from leaving it out.
        if (p.Has("from")) t->hasFrom = true, t->fromValue = p.Float("from", 0);
    } else if (t->kind == TweenAnimation::Kind::Color) {
        t->toColor = p.ColorValue("to");
        if (p.Has("from")) t->hasFrom = true, t->fromColor = p.ColorValue("from");
    } else {
        // A missing "to" means (1, 1, 1) for Scale, as zero would shrink the node to nothing, and
        // (0, 0, 0) for the moves.
        t->to = p.Vec3("to", t->kind == TweenAnimation::Kind::Scale ? Vector3::One() : Vector3());
        if (p.Has("from")) t->hasFrom = true, t->from = p.Vec3("from", t->kind == TweenAnimation::Kind::Scale ? Vector3::One() : Vector3());
    }
    t->duration = p.Float("duration", 0.3f);
    t->delay = p.Float("delay", 0);
    if (p.Has("ease") && !ParseEase(p.String("ease"), &t->ease)) p.Fail("unknown \"ease\" " + p.String("ease"));
    t->loops = p.Int("loops", 1);
    std::string lt = p.String("loopType", "Restart");
    if (lt == "Yoyo") t->loopType = LoopType::Yoyo;
    else if (lt != "Restart") p.Fail("\"loopType\" must be Restart or Yoyo");
    t->SetAutoPlay(p.Bool("autoPlay", false));
    t->id = p.String("id");
}

// Making and configuring are separate functions because they run in different passes: make while
// nodes are built, configure once the tree is complete.
struct Builtin {
    std::function<std::unique_ptr<Component>()> make;
    std::function<void(Component*, Props&)> configure;
};

// The cast holds because the same entry's make created the object as a T; the two functions of an
// entry must not be mixed with those of another.
template <class T, class F> Builtin Make(F f) {
    return {[] { return std::make_unique<T>(); }, [f](Component* c, Props& p) { f(static_cast<T*>(c), p); }};
}

// The keys are the "type" names layouts use, and each pairs a component class with the function
// that reads its settings. The table is built on first use and not changed afterwards.
const std::map<std::string, Builtin, std::less<>>& Builtins() {
    static const std::map<std::string, Builtin, std::less<>> b = {
        {"Image", Make<Image>(ConfigureImage)},
        {"Text", Make<Text>(ConfigureText)},
        {"Button", Make<Button>(ConfigureSelectable)},
        {"Toggle", Make<Toggle>(ConfigureToggle)},
        {"ToggleGroup", Make<ToggleGroup>([](ToggleGroup* g, Props& p) { g->allowSwitchOff = p.Bool("allowSwitchOff", false); })},
        {"InputField", Make<InputField>(ConfigureInput)},
        {"ScrollList", Make<ScrollList>(ConfigureScroll)},
        {"Dropdown", Make<Dropdown>(ConfigureDropdown)},
        {"Canvas", Make<Canvas>([](Canvas* c, Props& p) {
             c->overrideSorting = p.Bool("overrideSorting", false);
             c->sortingOrder = p.Int("sortingOrder", 0);
         })},
        {"CanvasGroup", Make<CanvasGroup>([](CanvasGroup* g, Props& p) {
             g->alpha = p.Float("alpha", 1);
             g->interactable = p.Bool("interactable", true);
             g->blocksRaycasts = p.Bool("blocksRaycasts", true);
         })},
        {"RectMask", Make<RectMask>([](RectMask*, Props&) {})},
        {"LayoutElement", Make<LayoutElement>([](LayoutElement* l, Props& p) {
             l->preferredWidth = p.Float("preferredWidth", -1);
             l->preferredHeight = p.Float("preferredHeight", -1);
             l->ignoreLayout = p.Bool("ignoreLayout", false);
         })},
        {"VerticalLayout", Make<VerticalLayout>([](VerticalLayout* v, Props& p) {
             auto pad = p.Floats("padding");
             // The order is left, right, top, bottom: [10, 20, 5, 0] pads 10 left and 20 right. An
             // absent or empty list keeps the component's own padding; other lengths are a fault.
             if (pad.size() == 4) v->paddingLeft = pad[0], v->paddingRight = pad[1], v->paddingTop = pad[2], v->paddingBottom = pad[3];
             else if (!pad.empty()) p.Fail("\"padding\" must be [left, right, top, bottom]");
             v->spacing = p.Float("spacing", 0);
             v->controlChildWidth = p.Bool("controlChildWidth", false);
         })},
        {"HorizontalLayout", Make<HorizontalLayout>([](HorizontalLayout* h, Props& p) {
             auto pad = p.Floats("padding");
             if (pad.size() == 4) h->paddingLeft = pad[0], h->paddingRight = pad[1], h->paddingTop = pad[2], h->paddingBottom = pad[3];
             else if (!pad.empty()) p.Fail("\"padding\" must be [left, right, top, bottom]");
             h->spacing = p.Float("spacing", 0);
         })},
        {"GridLayout", Make<GridLayout>([](GridLayout* g, Props& p) {
             g->cellSize = p.Vec2("cellSize", g->cellSize);
             g->spacing = p.Vec2("spacing", g->spacing);
             g->columns = p.Int("columns", 1);
             // The value is already stored by then, but the fault makes the build fail and the
             // tree is dropped.
             if (g->columns < 1) p.Fail("\"columns\" must be 1 or more");
             // Takes two numbers, left and top, unlike the four of the vertical and horizontal
             // layouts.
             Vector2 pad = p.Vec2("padding", {0, 0});
             g->paddingLeft = pad.x, g->paddingTop = pad.y;
         })},
        {"ContentSizeFitter", Make<ContentSizeFitter>([](ContentSizeFitter* f, Props& p) {
             f->horizontal = p.Bool("horizontal", false);
             f->vertical = p.Bool("vertical", false);
         })},
        {"SpriteAnimation", Make<SpriteAnimation>(ConfigureAnimation)},
        {"TweenAnimation", Make<TweenAnimation>(ConfigureTween)},
    };
    return b;
}

}  // namespace

// ---------------------------------------------------------------- builder

class LayoutBuilder {
public:
    // One builder serves one instantiation: queued components and the error are not reset, so a
    // second build would configure the first tree's components again.
    explicit LayoutBuilder(Engine& e) : engine_(e) {}

    // Takes the name without its ending: "Menu" reads Menu.layout.json.
    std::unique_ptr<Node> BuildFile(std::string_view path) {
        if (files_.size() >= kMaxNesting) return Fail(std::string(path), "layouts nest too deeply");
        // files_ holds only the layouts open at the moment, so A using B using A is refused, while
        // using the same template twice side by side is fine: its name is removed once it has been
        // read.
        for (auto& f : files_)
            if (f == path) return Fail(std::string(path), "the layout contains itself");
        std::string rel = std::string(path) + ".layout.json";
        if (!Resources::IsSafePath(rel)) return Fail(std::string(path), "not a valid resource path");
        auto file = engine_.GetResources().ResolveFile(rel);
        // The resolved file goes into messages and node sources, while the layout name stays the
        // key for spotting cycles.
        std::optional<std::string> text = file ? engine_.GetResources().ReadText(rel) : std::nullopt;
        if (!text) return Fail(std::string(path), "layout not found (" + rel + ")");
        return BuildText(*text, *file, path);
    }

    std::unique_ptr<Node> BuildText(std::string_view json, const std::string& file, std::string_view path) {
        JTokenPtr root;
        try {
            root = JToken::Parse(json);
        } catch (const JsonException& ex) {
            return Fail(file, std::string("not valid JSON: ") + ex.what());
        }
        JObjectPtr o = root ? root->GetObject() : JObjectPtr();
        if (!o) return Fail(file, "the layout must be a JSON object");
        files_.emplace_back(path);
        // The null file root makes this file's top node the start for node paths in its settings,
        // so a template's paths stay inside the template.
        auto node = BuildNode(o, file, nullptr, "");
        files_.pop_back();
        // A recorded error overrides a finished node, so callers can take null as the one sign of
        // failure.
        return error_.empty() ? std::move(node) : nullptr;
    }

    // Builds one node and its subtree. fileRoot is the root of the file being read (null: this node).
    std::unique_ptr<Node> BuildNode(const JObjectPtr& def, const std::string& file, Node* fileRoot, const std::string& where) {
        std::unique_ptr<Node> node;
        // This reader has no node yet and no root at all, so it is for plain values only; NodeAt
        // would search from a null root. Its faults land in local_, which Check moves into error_.
        Props p(&engine_, def, nullptr, nullptr, &local_);
        std::string name = p.String("name", "Node");
        // Builds the path shown in messages, such as Menu/Box. A node without a name appears there
        // as Node, even when its template names it otherwise.
        std::string here = where.empty() ? name : where + "/" + name;
        if (!Check(file, here)) return nullptr;
        if (p.Has("template")) {
            std::string tpl = p.String("template");
            // Catches a "template" that is not text before BuildFile is tried with the empty
            // default.
            if (!Check(file, here)) return nullptr;
            node = BuildFile(tpl);
            if (!node) {
                // Assigned directly because Fail would keep the inner message as it is. Each level
                // puts its own place in front, giving: outer file: Menu/Box: template Box: layout
                // not found (Box.layout.json).
                error_ = file + ": " + here + ": template " + error_;
                return nullptr;
            }
            if (p.Has("name")) node->SetName(name);
        } else {
            node = Node::Create(name);
        }
        Node* self = node.get();
        // Settings written in this file search from this file's root, also for components and
        // children added to a template here. Those inside the template were queued with the
        // template's own root.
        Node* refsRoot = fileRoot ? fileRoot : self;
        // Replaces the source the template's build left on the same node. This object still names
        // the template, so a copy made from it gets both the template and the changes made here.
        self->SetSource(std::make_shared<LayoutSource>(LayoutSource{def, file}));
        p.self_ = self;
        // The defaults are the node's present values, so what the template set stays unless this
        // object names it.
        self->SetAnchors(p.Vec2("anchorMin", self->AnchorMin()), p.Vec2("anchorMax", self->AnchorMax()));
        self->SetPivot(p.Vec2("pivot", self->Pivot()));
        self->SetSizeDelta(p.Vec2("size", self->SizeDelta()));
        if (p.Has("pos")) {
            Vector3 pos = p.Vec3("pos", {0, 0, 0});
            self->SetAnchoredPosition({pos.x, pos.y});
            // Read back after the anchored position is set, so that x and y survive while z is
            // filled in. With two numbers in "pos", z becomes 0.
            Vector3 lp = self->LocalPosition();
            self->SetLocalPosition({lp.x, lp.y, pos.z});
        }
        // One number scales evenly: 2 becomes (2, 2, 2). A list goes through Vec3 below, and an
        // absent key keeps the current scale.
        if (JTokenPtr s = def->Find("scale"); s && s->Type == JType::Number) {
            float k = p.Float("scale", 1);
            self->SetLocalScale({k, k, k});
        } else {
            self->SetLocalScale(p.Vec3("scale", self->LocalScale()));
        }
        self->SetLocalRotation(p.Float("rotation", self->LocalRotation()));
        // Nested BuildNode calls share local_, so a fault must be moved out before going deeper,
        // or it would be reported under a child's path.
        if (!Check(file, here)) return nullptr;

        if (JTokenPtr comps = def->Find("components")) {
            JArrayPtr arr = comps->GetArray();
            if (!arr) return Fail(file, here + ": \"components\" must be a list");
            for (int32_t i = 0; i < arr->Count(); ++i) {
                JObjectPtr c = arr->ItemAt(i)->GetObject();
                if (!c) return Fail(file, here + ": each component must be an object");
                JTokenPtr type = c->Find("type");
                if (!type || type->Type != JType::String) return Fail(file, here + ": a component lacks its \"type\"");
                const std::string& t = type->AsString();
                std::unique_ptr<Component> made;
                std::function<void(Component*, Props&)> configure;
                if (auto it = Builtins().find(t); it != Builtins().end()) {
                    made = it->second.make();
                    configure = it->second.configure;
                } else if (auto r = Registry().find(t); r != Registry().end()) {
                    // A registered behaviour leaves configure empty, which tells ConfigureAll to
                    // call the component's own Configure.
                    made = r->second();
                    if (!made) return Fail(file, here + ": behaviour " + t + " could not be made");
                } else {
                    return Fail(file, here + ": unknown component type \"" + t + "\"");
                }
                // The node now owns the component; the raw pointer is kept for the second pass.
                Component* raw = self->AddComponent(std::move(made));
                // Handled here rather than in the configure functions, so "enabled" works the same
                // for built-ins and registered behaviours.
                if (JTokenPtr en = c->Find("enabled")) {
                    if (en->Type != JType::Bool) return Fail(file, here + ": " + t + ": \"enabled\" must be true or false");
                    raw->SetEnabled(en->AsBool());
                }
                // Queued before the children are built, which puts parents first. On a node made
                // from a template, the template's whole subtree was queued even earlier, so
                // components added here are configured after it.
                pending_.push_back({raw, c, self, refsRoot, file, here + ": " + t, configure});
            }
        }
        if (JTokenPtr kids = def->Find("children")) {
            JArrayPtr arr = kids->GetArray();
            if (!arr) return Fail(file, here + ": \"children\" must be a list");
            for (int32_t i = 0; i < arr->Count(); ++i) {
                JObjectPtr c = arr->ItemAt(i)->GetObject();
                if (!c) return Fail(file, here + ": each child must be an object");
                auto child = BuildNode(c, file, refsRoot, here);
                if (!child) return nullptr;
                // Children listed here join those the template already brought; they do not
                // replace them.
                self->AddChild(std::move(child));
            }
        }
        // The default is true, not the node's present state: a template whose root is inactive
        // comes out active unless this object says "active": false.
        self->SetActive(p.Bool("active", true));
        if (!Check(file, here)) return nullptr;
        return node;
    }

    // Reads every component's settings, parents first; false on the first fault.
    bool ConfigureAll() {
        for (auto& pc : pending_) {
            // A fresh string per component ties the fault to the component and path that caused
            // it.
            std::string fault;
            Props p(&engine_, pc.json, pc.node, pc.root, &fault);
            try {
                if (pc.configure)
                    pc.configure(pc.component, p);
                else
                    pc.component->Configure(p);
            } catch (const std::exception& ex) {
                // An exception thrown while configuring becomes an ordinary layout error; a fault
                // noted before the throw takes precedence, as it came first.
                if (fault.empty()) fault = ex.what();
            }
            if (!fault.empty()) {
                Fail(pc.file, pc.where + ": " + fault);
                return false;
            }
        }
        return true;
    }

    const std::string& Error() const { return error_; }

private:
    // A component waiting for the second pass. Its pointers belong to the tree, so they are valid
    // only while that tree lives; after a failed build the queue must not be run.
    struct Pending {
        Component* component;
        JObjectPtr json;
        Node* node;
        // Where node paths in the settings start: the root of the file that holds them, not of the
        // whole tree.
        Node* root;
        std::string file;
        std::string where;
        std::function<void(Component*, Props&)> configure;
    };

    // Returns null so that a build step can record the error and leave in one statement. The first
    // error stays.
    std::unique_ptr<Node> Fail(const std::string& file, const std::string& message) {
        if (error_.empty()) error_ = file + ": " + message;
        return nullptr;
    }
    // Turns a fault noted by Props into an error with file and node path, then empties local_ for
    // the next node. It also returns false when an error was recorded earlier.
    bool Check(const std::string& file, const std::string& where) {
        if (local_.empty()) return error_.empty();
        Fail(file, where + ": " + local_);
        local_.clear();
        return false;
    }

    Engine& engine_;
    // The layouts being read now, outermost first; used as a stack.
    std::vector<std::string> files_;
    std::vector<Pending> pending_;
    std::string error_, local_;
};

namespace {
Result<Node*> Finish(Engine& engine, LayoutBuilder& b, std::unique_ptr<Node> tree, Node* parent) {
    // A null tree is tested first, so ConfigureAll does not touch components freed by a failed
    // build. The tree joins the parent, or the scene root when parent is null, as the last step,
    // so a half-configured one does not enter the scene.
    if (tree && b.ConfigureAll()) return (parent ? parent : &engine.Root())->AddChild(std::move(tree));
    std::string message = b.Error().empty() ? "layout could not be built" : b.Error();
    Log::Error("layout error: " + message);
    return Fail(message);  // the detached tree goes away unseen
}
}  // namespace

Result<Node*> Instantiate(Engine& engine, std::string_view path, Node* parent) {
    LayoutBuilder b(engine);
    auto tree = b.BuildFile(path);
    return Finish(engine, b, std::move(tree), parent);
}

// The name stands in for the file in messages and also counts as an open layout: text named "Menu"
// that uses the template "Menu" is refused as containing itself.
Result<Node*> InstantiateText(Engine& engine, std::string_view json, std::string_view name, Node* parent) {
    LayoutBuilder b(engine);
    auto tree = b.BuildText(json, std::string(name), name);
    return Finish(engine, b, std::move(tree), parent);
}

// Rebuilds the node from its JSON instead of cloning it: changes made at run time to components or
// children are not carried over, apart from the node properties set below. Needs a prototype that
// a layout built.
Result<Node*> InstantiateCopy(Engine& engine, Node* prototype, Node* parent) {
    if (!prototype || !prototype->Source()) {
        std::string message = "InstantiateCopy: the node was not built from a layout";
        Log::Error(message);
        return Fail(message);
    }
    LayoutBuilder b(engine);
    const LayoutSource& src = *prototype->Source();
    // With no file root given, the copy is its own root: node paths in its settings start from it,
    // not from the root of the file it came from.
    auto tree = b.BuildNode(src.json, src.file, nullptr, "");
    if (tree) {
        // Set before Finish configures the components, so a component that changes its node there
        // has the last word: an image with "nativeSize" takes the sprite's size again, not the
        // prototype's.
        tree->SetName(prototype->Name());
        tree->SetAnchors(prototype->AnchorMin(), prototype->AnchorMax());
        tree->SetPivot(prototype->Pivot());
        tree->SetSizeDelta(prototype->SizeDelta());
        tree->SetAnchoredPosition(prototype->AnchoredPosition());
        tree->SetLocalScale(prototype->LocalScale());
        tree->SetLocalRotation(prototype->LocalRotation());
        tree->SetActive(prototype->ActiveSelf());
    }
    return Finish(engine, b, std::move(tree), parent);
}

}  // namespace ludo
