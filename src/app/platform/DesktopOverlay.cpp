/*
 * Draws the house ad, the banner strip, the test payment prompt and short notices above the game.
 * Each Update compares what the platform currently wants shown with the nodes that exist, and
 * creates or destroys layers to match. Buttons only report to the platform; their layer goes when
 * an Update finds that the ad or payment is no longer shown. Sorting orders fix the stacking:
 * banner 30500, house ad 31000, payment 31500, notice 32000.
 */
#include "app/platform/DesktopOverlay.h"

#include "engine/Engine.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "foundation/json/Json.h"
#include "platform/desktop/DesktopPlatform.h"
#include "ui/localization/LString.h"
#include "ui/localization/LocalizedUtil.h"

#include <algorithm>
#include <cmath>

namespace ludo {
namespace {
// The banner's strip, as a share of the screen's height (about a phone banner's 50 points).
constexpr float kBannerShare = 0.06f;
}  // namespace

DesktopOverlay::DesktopOverlay(Engine& engine, DesktopPlatform& desktop) : engine_(engine), desktop_(desktop) {
    // If the asset cannot be loaded, an empty JSON object takes its place, so later lookups fall
    // back to their defaults.
    texts_ = engine_.GetResources().LoadTextAsset("UI/DesktopOverlay").value_or("{}");
}

// The layers are made through the engine and do not go with this object, so they are destroyed
// here. The strip reserved for the banner is given back as well.
DesktopOverlay::~DesktopOverlay() {
    for (NodeRef* n : {&ad_, &banner_, &payment_, &notice_})
        if (Node* node = n->Get()) node->Destroy();
    engine_.ReserveBottom(0);
}

std::string DesktopOverlay::T(std::string_view key) const { return LocalizedUtil::T(key); }

// Anchors from corner to corner with no size difference stretch the layer over its whole parent
// area; `overrideSorting` makes `order` count.
Node* DesktopOverlay::Layer(const char* name, int order) {
    Node* layer = engine_.CreateNode(name);
    layer->SetAnchors({0, 0}, {1, 1});
    layer->SetSizeDelta({0, 0});
    auto* canvas = layer->AddComponent<Canvas>();
    canvas->overrideSorting = true;
    canvas->sortingOrder = order;
    return layer;
}

Node* DesktopOverlay::Label(Node* parent, const std::string& text, float y, float width, float height, float fontSize,
                            const char* name) {
    Node* n = parent->CreateChild(name);
    n->SetSize({width, height});
    n->SetAnchoredPosition({0, y});
    auto* t = n->AddComponent<Text>();
    t->SetText(text);
    t->SetFontSize(fontSize);
    return n;
}

// The caption sits on a child stretched over the button, so it follows the button's fixed 200 by
// 70 size.
Node* DesktopOverlay::ButtonNode(Node* parent, const char* name, const std::string& text, float x, float y,
                                 std::function<void()> onClick) {
    Node* n = parent->CreateChild(name);
    n->SetSize({200, 70});
    n->SetAnchoredPosition({x, y});
    n->AddComponent<Image>()->color = Color(0.2f, 0.45f, 0.85f);
    n->AddComponent<Button>()->AddListener(std::move(onClick));
    Node* label = n->CreateChild("Label");
    label->SetAnchors({0, 0}, {1, 1});
    label->SetSizeDelta({0, 0});
    label->AddComponent<Text>()->SetText(text);
    return n;
}

void DesktopOverlay::Update(double seconds) {
    const DesktopPlatform::HouseAd* ad = desktop_.ShownAd();
    // The layer is built only when an ad has no node yet. If one ad replaces another between two
    // updates, the layer stays and only the countdown changes.
    if (ad && !ad_.Get()) {
        Node* layer = Layer("House Ad", 31000);
        layer->AddComponent<Image>()->color = Color(0.05f, 0.08f, 0.15f, 0.95f);  // blocks the game's input
        Label(layer, T(LString::DESKTOP_AD_TITLE), 300, 500, 60, 36, "Title");
        Label(layer, T(LString::DESKTOP_AD_BODY), 120, 480, 160, 30, "Body");
        // A plain pointer into the layer, so it has to be cleared when the layer is destroyed
        // below.
        countdown_ = Label(layer, "", -80, 480, 60, 30, "Countdown")->GetComponent<Text>();
        ButtonNode(layer, "Close", T(LString::DESKTOP_CLOSE), 0, -250, [this] { desktop_.CloseAd(); });
        ad_ = NodeRef(layer);
    } else if (!ad && ad_.Get()) {
        ad_.Get()->Destroy();
        ad_ = NodeRef();
        countdown_ = nullptr;
    }
    if (ad && countdown_) {
        // Rounded up so that 0 appears only when the time is over: 4.2 shows 5, 0.3 shows 1, and a
        // negative rest is raised to 0.
        std::string left = std::to_string(static_cast<int>(std::ceil(std::max(0.0, ad->remaining))));
        countdown_->SetText(LocalizedUtil::T(ad->kind == DesktopPlatform::AdKind::Video ? LString::DESKTOP_AD_REWARD_IN : LString::DESKTOP_AD_ENDS_IN, left));
    }

    const auto& banner = desktop_.Banner();
    if (banner && !banner_.Get()) {
        Node* layer = engine_.CreateNode("Banner Ad");
        auto* canvas = layer->AddComponent<Canvas>();
        canvas->overrideSorting = true;
        canvas->sortingOrder = 30500;
        layer->AddComponent<Image>()->color = Color(0.95f, 0.8f, 0.2f);
        Node* label = layer->CreateChild("Label");
        label->SetAnchors({0, 0}, {1, 1});
        label->SetSizeDelta({-20, 0});
        auto* t = label->AddComponent<Text>();
        // An empty banner text still means a banner, which then carries the general ad text; only
        // an absent value means no banner.
        t->SetText(LocalizedUtil::T(LString::DESKTOP_BANNER, banner->empty() ? T(LString::DESKTOP_AD_BODY) : *banner));
        t->color = Color::Black();
        t->fit = true;  // smaller rather than spilling out of the strip on a narrow window
        banner_ = NodeRef(layer);
        // Forgetting the last screen size makes the layout step below run in this same Update for
        // the new strip.
        bannerScreen_ = {};
    } else if (!banner && banner_.Get()) {
        banner_.Get()->Destroy();
        banner_ = NodeRef();
        engine_.ReserveBottom(0);
    }
    if (Node* layer = banner_.Get()) {
        // A phone's banner takes its own strip at the bottom, and the game refits above it; the strip
        // follows the window's size.
        const ScreenInfo& screen = engine_.Screen();
        // Laid out again only when the window size has changed, not on every frame.
        if (screen.width != bannerScreen_.x || screen.height != bannerScreen_.y) {
            bannerScreen_ = {float(screen.width), float(screen.height)};
            // Whole pixels: a screen 1080 high gives 64.8, rounded to 65.
            engine_.ReserveBottom(std::round(screen.height * kBannerShare));
            // Converts the height the engine actually reserved into canvas units, so strip and gap
            // agree. At 2 units per pixel, 65 pixels make 130 units, and the strip is placed 65
            // units up, half its height.
            float units = engine_.ReservedBottom() * engine_.UnitsPerPixel();
            layer->SetAnchors({0, 0}, {1, 0});
            layer->SetSizeDelta({0, units});
            layer->SetAnchoredPosition({0, units / 2});
            // The font is 26% of the strip's height but at least 14: 130 units give 33.8, while 40
            // units would give 10.4 and are raised to 14.
            if (Node* label = layer->Find("Label")) label->GetComponent<Text>()->SetFontSize(std::max(14.f, units * 0.26f));
        }
    }

    const DesktopPlatform::PaymentPrompt* pay = desktop_.ShownPayment();
    if (pay && !payment_.Get()) {
        Node* layer = Layer("Test Payment", 31500);
        // A dark, partly transparent sheet over the whole screen, with the panel as its child.
        layer->AddComponent<Image>()->color = Color(0, 0, 0, 0.7f);
        Node* panel = layer->CreateChild("Panel");
        panel->SetSize({500, 520});
        panel->AddComponent<Image>()->color = Color(0.97f, 0.97f, 0.97f);
        // The braced list creates the labels in the written order; the loop then turns all three
        // black to stand out on the near-white panel.
        for (Node* n : {Label(panel, T(LString::DESKTOP_PAY_TITLE), 190, 460, 60, 40, "Title"), Label(panel, T(LString::DESKTOP_PAY_NOTE), 80, 440, 130, 24, "Note"),
                        Label(panel, LocalizedUtil::T(LString::DESKTOP_PAY_ITEM, pay->name, pay->price), -40, 460, 60, 30, "Item")})
            n->GetComponent<Text>()->color = Color::Black();
        // Neither button destroys the prompt itself, so a button is not removed by its own click
        // handler here.
        ButtonNode(panel, "Confirm", T(LString::DESKTOP_CONFIRM), -115, -180, [this] { desktop_.AnswerPayment(true); });
        ButtonNode(panel, "Cancel", T(LString::DESKTOP_CANCEL), 115, -180, [this] { desktop_.AnswerPayment(false); });
        payment_ = NodeRef(layer);
    } else if (!pay && payment_.Get()) {
        payment_.Get()->Destroy();
        payment_ = NodeRef();
    }

    auto notices = desktop_.TakeNotices();
    // A new notice replaces the one on screen. When several arrive together, only the last is
    // shown.
    if (!notices.empty()) {
        if (Node* old = notice_.Get()) old->Destroy();
        Node* layer = engine_.CreateNode("Notice");
        // Anchored along the top edge, 40 units narrower than the screen.
        layer->SetAnchors({0, 1}, {1, 1});
        layer->SetSizeDelta({-40, 90});
        layer->SetAnchoredPosition({0, -80});
        auto* canvas = layer->AddComponent<Canvas>();
        canvas->overrideSorting = true;
        canvas->sortingOrder = 32000;
        auto* bg = layer->AddComponent<Image>();
        bg->color = Color(0, 0, 0, 0.8f);
        // Lets clicks pass through the notice's background to whatever lies under it.
        bg->raycastTarget = false;
        Node* label = layer->CreateChild("Label");
        label->SetAnchors({0, 0}, {1, 1});
        label->SetSizeDelta({-20, 0});
        label->AddComponent<Text>()->SetText(notices.back());
        label->GetComponent<Text>()->SetFontSize(22);
        notice_ = NodeRef(layer);
        // Lasts 3 seconds unless the overlay's text asset sets `noticeSeconds`.
        noticeLeft_ = (*JObject::OptParse(texts_))["noticeSeconds"]->OptDouble(3);
    }
    // Time is subtracted only while a notice exists, and a new one loses this frame's share at
    // once: 3 seconds become 2.98 after a frame of 0.02.
    if (notice_.Get() && (noticeLeft_ -= seconds) <= 0) {
        notice_.Get()->Destroy();
        notice_ = NodeRef();
    }
}

}  // namespace ludo
