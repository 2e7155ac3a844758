// What the built-in components put into the draw list, and the smaller components' behaviour.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <fstream>
#include <string>
#include <vector>

#include "engine/Layout.h"
#include "engine/headless/HeadlessDriver.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/ContentSizeFitter.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/GridLayout.h"
#include "engine/ui/Image.h"
#include "engine/ui/SpriteAnimation.h"
#include "engine/ui/Text.h"
#include "engine/ui/VerticalLayout.h"

namespace ludo {
namespace {

// Gives each test a fresh engine on a 1080 x 1920 screen, where one canvas unit is one pixel.
// Tests build nodes, step the driver, then read the draw list or the nodes' new layout.
class Components : public ::testing::Test {
protected:
    // The draw list is requested here, before a test's first step, since the tests read their
    // results from it.
    Components() {
        e.GetResources().SetRoot(std::string(LUDO_SOURCE_DIR) + "/tests/engine/data");
        d.Backend().SetNeedsDrawList(true);
    }
    HeadlessDriver d{1080, 1920};
    // Must stay declared after d: members are initialised in declaration order and this refers
    // into the driver.
    Engine& e = d.GetEngine();

    // Searches the last frame's commands, so step first. The first match wins, and null means that
    // no command carries the text.
    const DrawCommand* CommandFor(std::string_view text) {
        for (auto& c : e.LastDrawList().commands)
            if (c.text == text) return &c;
        return nullptr;
    }
};

// Follows one image through parent alpha, position, flip and fill to a single draw command.
TEST_F(Components, SpriteQuadGeometryColourAndFill) {
    Node* group = e.CreateNode("Panel");
    // The group's alpha multiplies into the image's own: 0.5 * 0.5 = 0.25 in the command.
    group->AddComponent<CanvasGroup>()->alpha = 0.5f;
    Node* n = e.CreateNode("Ring", group);
    n->SetLocalPosition({100, 200, 0});
    n->SetSize({80, 40});
    n->SetLocalScale({-1, -1, 1});  // turned upside down like the far players' panels
    auto* img = n->AddComponent<Image>();
    img->SetSprite("Test", "ring");
    img->color = Color(1, 0, 0, 0.5f);
    img->fillMethod = FillMethod::Radial360;
    img->SetFillAmount(6.f / 15);
    img->grey = true;
    d.Step(1);
    // The panel has only a CanvasGroup, which puts nothing in the list itself, so the ring's
    // command is the only one.
    ASSERT_EQ(e.LastDrawList().commands.size(), 1u);
    const DrawCommand& c = e.LastDrawList().commands[0];
    EXPECT_EQ(c.kind, DrawKind::Sprite);
    EXPECT_EQ(c.atlas->Name(), "Test");
    EXPECT_EQ(c.spriteRect, (Rect{128, 0, 128, 128}));
    EXPECT_NEAR(c.center.x, 540 + 100, 1e-3);  // 1080 x 1920 screen: one unit per pixel
    // Canvas y grows upwards and screen y downwards, so a node 200 units above the centre lands at
    // 960 - 200 = 760.
    EXPECT_NEAR(c.center.y, 960 - 200, 1e-3);
    EXPECT_NEAR(c.size.x, 80, 1e-3);
    EXPECT_NEAR(c.size.y, 40, 1e-3);
    // Flipping both axes equals a half turn, so the size stays positive and the flip shows up as
    // rotation. The sign is dropped because 180 and -180 are the same turn.
    EXPECT_NEAR(std::abs(c.rotation), 180, 1e-3);
    EXPECT_FLOAT_EQ(c.color.a, 0.25f);
    EXPECT_EQ(c.fill, FillMethod::Radial360);
    EXPECT_FLOAT_EQ(c.fillAmount, 0.4f);
    EXPECT_TRUE(c.grey);
    img->SetFillAmount(0);  // an empty ring draws nothing
    d.Step(1);
    EXPECT_TRUE(e.LastDrawList().commands.empty());
}

TEST_F(Components, DrawOrderFollowsTreeAndSortLayers) {
    for (const char* name : {"A", "B", "C"}) e.CreateNode(name)->AddComponent<Text>()->SetText(name);
    // Tree order alone would give ABC. Sorting order 20 moves A behind the other two in the list,
    // so it is drawn last, on top.
    auto* cv = e.Find("A")->AddComponent<Canvas>();
    cv->overrideSorting = true;
    cv->sortingOrder = 20;
    d.Step(1);
    std::string order;
    for (auto& c : e.LastDrawList().commands) order += std::string(c.text);
    EXPECT_EQ(order, "BCA");
}

TEST_F(Components, ScreenScalingKeepsTheDesignInside) {
    // A wide window: the canvas keeps the reference height and grows sideways.
    d.Resize(1920, 1080);
    // The height of 1080 pixels still has to hold 1920 units, so a pixel is 1.78 units and the
    // width becomes about 3413 units.
    EXPECT_NEAR(e.UnitsPerPixel(), 1920.f / 1080, 1e-5);
    EXPECT_NEAR(e.CanvasSize().y, 1920, 1e-2);
    EXPECT_NEAR(e.CanvasSize().x, 1920 * 1920.f / 1080, 1e-1);
    Node* t = e.CreateNode("Label");
    auto* text = t->AddComponent<Text>();
    text->SetText("Hi");
    text->SetFontSize(36);
    d.Step(1);
    // Commands are in pixels: 36 units * 1080 / 1920 = 20.25 pixels.
    EXPECT_NEAR(CommandFor("Hi")->fontSize, 36 * 1080.f / 1920, 1e-3);
}

// Fitting may shrink the text to half its set size, 30 to 15, and no further. The eleven-letter
// name needs 11 * 15 = 165 units at full size but has 120, so it may be at most 240 / 11 = 21.8.
// Forty letters still need 300 units at size 15, so that text stops there and overflows. The
// wrapped text would take four lines of 36 at full size, far over the 40 units of height.
TEST_F(Components, AFittingTextShrinksIntoItsRectangleButNoFurtherThanHalfItsSize) {
    struct Case {
        std::string text;
        bool wrap;
        float atMost, atLeast;  // the drawn size
    } cases[] = {
        {"Me", false, 30, 30},                           // fits: unchanged
        {"Guest337099", false, 240.f / 11, 240.f / 11 * 0.9f},  // 11 letters of half an em into 120
        {std::string(40, 'a'), false, 15, 15},           // far too long: half size, then it overflows
        {"aaaa aaaa aaaa aaaa", true, 30 * 0.92f, 12},   // wrapped lines too tall for 40 units
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Node* n = e.CreateNode("Name");
        n->SetSize({120, 40});
        auto* t = n->AddComponent<Text>();
        t->SetText(c.text);
        t->SetFontSize(30);
        t->SetWrap(c.wrap);
        t->fit = true;
        d.Step(1);
        const DrawCommand* cmd = CommandFor(c.text);
        ASSERT_NE(cmd, nullptr);
        // Bounds instead of exact values leave the fitting free to choose its step size, as long
        // as the text fits and is not shrunk needlessly.
        EXPECT_LE(cmd->fontSize, c.atMost + 1e-3);
        EXPECT_GE(cmd->fontSize, c.atLeast - 1e-3);
        n->Destroy();
        // Runs a frame after the removal, so that the next case starts without this node.
        d.Step(1);
    }
}

// Sizes flow upwards: each bubble takes its size from its text, the layout stacks the bubbles, and
// the list's own fitter takes its height from the stack.
TEST_F(Components, ChatBubbleFitsShortTextAndWrapsLongText) {
    Node* list = e.CreateNode("Content");
    list->SetSize({600, 0});
    auto* layout = list->AddComponent<VerticalLayout>();
    layout->spacing = 10;
    list->AddComponent<ContentSizeFitter>()->vertical = true;
    auto bubble = [&](const std::string& msg) {
        Node* b = e.CreateNode("Bubble", list);
        // With the pivot on the left edge, a bubble's x position is its left side whatever its
        // width.
        b->SetPivot({0, 0.5f});
        auto* t = b->AddComponent<Text>();
        t->SetText(msg);
        t->SetFontSize(30);
        auto* fit = b->AddComponent<ContentSizeFitter>();
        fit->horizontal = fit->vertical = true;
        return b;
    };
    Node* shortOne = bubble("Hi");
    Node* longOne = bubble(std::string(60, 'a'));
    d.Step(1);
    EXPECT_NEAR(shortOne->Size().x, 30, 1e-3);  // two Latin letters of half an em
    // A line is 1.2 times the font size, so 30 gives 36.
    EXPECT_NEAR(shortOne->Size().y, 36, 1e-3);
    // Sixty letters of 15 units make one line of 900, well over the limit of 500 used next.
    EXPECT_GT(longOne->Size().x, 500);
    // Too wide: stop fitting the width and wrap at 500.
    longOne->GetComponent<ContentSizeFitter>()->horizontal = false;
    // Set only after the horizontal fitting is off, because the fitter would otherwise put the
    // text's own width back at the next layout.
    longOne->SetSize({500, longOne->Size().y});
    d.Step(1);
    EXPECT_EQ(longOne->Size().x, 500);
    // A line of 500 holds 33 letters of 15 units, so 60 letters need two lines.
    EXPECT_NEAR(longOne->Size().y, 36 * 2, 1e-3);
    // Two bubbles have one gap between them: 36 + 10 + 72 = 118. No spacing is added after the
    // last one.
    EXPECT_NEAR(list->Size().y, 36 + 10 + 72, 1e-3);
    // Stacked from the top, left-aligned by their pivot.
    EXPECT_GT(shortOne->LocalPosition().y, longOne->LocalPosition().y);
    // Positions count from the middle of the 600-unit list, so its left edge is at -300.
    EXPECT_NEAR(shortOne->LocalPosition().x, -300, 1e-3);
    // Wider line spacing makes a taller bubble.
    shortOne->GetComponent<Text>()->lineSpacing = 1.5f;
    d.Step(1);
    EXPECT_NEAR(shortOne->Size().y, 36 * 1.5f, 1e-3);
}

// Seven cells in three columns need three rows, the last holding one cell, and the content's
// height follows from the rows.
TEST_F(Components, GridFillsRowsAndGrowsItsContent) {
    Node* content = e.CreateNode("Flags");
    content->SetSize({330, 0});
    auto* grid = content->AddComponent<GridLayout>();
    grid->cellSize = {100, 60};
    grid->spacing = {10, 5};
    grid->columns = 3;
    content->AddComponent<ContentSizeFitter>()->vertical = true;
    for (int i = 0; i < 7; ++i) e.CreateNode("F", content);
    d.Step(1);
    // Three rows of 60 and the two gaps between them: 190.
    EXPECT_NEAR(content->Size().y, 3 * 60 + 2 * 5, 1e-3);
    Node* fifth = content->Child(4);  // row 1, column 1
    // Measured from the middle of the content: left edge -165, one cell and gap 110, half a cell
    // 50, giving -5. The columns take 320 of the 330 units, and the spare 10 stay on the right.
    EXPECT_NEAR(fifth->LocalPosition().x, -165 + 110 + 50, 1e-3);
    // The top edge is at 95; one row and gap of 65 and half a cell of 30 below it is exactly 0.
    EXPECT_NEAR(fifth->LocalPosition().y, 95 - 65 - 30, 1e-3);
    EXPECT_EQ(fifth->Size(), Vector2(100, 60));
}

TEST_F(Components, HeadlessMeasureCountsWideCharacters) {
    HeadlessBackend& b = d.Backend();
    struct Case {
        const char* text;
        float wrap;
        Vector2 size;
    };
    const Case cases[] = {
        {"ab", 0, {20, 24}},
        {"玩家", 0, {40, 24}},
        {"ab\ncd", 0, {20, 48}},
        {"aaaa aaaa", 50, {40, 48}},  // wraps at the space
        {"玩家玩家玩家", 50, {40, 72}},
        {"", 0, {0, 0}},
    };
    for (const Case& c : cases) {
        // A wrap width of 0 means no wrapping. At 50, text without spaces breaks between wide
        // characters: two of 20 fit on a line, so six take three lines, 40 by 72. Empty text
        // measures zero high, not one line.
        Vector2 s = b.MeasureText(c.text, 20, c.wrap, 1);
        EXPECT_NEAR(s.x, c.size.x, 1e-3) << c.text;
        EXPECT_NEAR(s.y, c.size.y, 1e-3) << c.text;
    }
}

// The open list must beat a full-screen image that comes later in the tree, both in drawing and in
// taking taps.
TEST_F(Components, DropdownOpensAboveEverythingAndPicks) {
    Node* n = e.CreateNode("Language");
    n->SetSize({300, 80});
    n->AddComponent<Image>();
    auto* dd = n->AddComponent<Dropdown>();
    dd->options = {"en", "zh", "zht"};
    Node* cap = e.CreateNode("Caption", n);
    dd->captionText = cap->AddComponent<Text>();
    dd->SetValueWithoutNotify(0);
    std::vector<int> picked;
    dd->OnValueChanged().Add([&](int v) { picked.push_back(v); });
    Node* cover = e.CreateNode("Later");  // drawn over the dropdown's list position otherwise
    cover->SetAnchors({0, 0}, {1, 1});
    cover->SetSizeDelta({0, 0});
    cover->SetActive(false);
    d.Tap("Language");
    ASSERT_TRUE(dd->IsOpen());
    // Shown only once the list is open, so that the first tap reaches the dropdown itself.
    cover->SetActive(true);
    cover->AddComponent<Image>();
    // Items are numbered from 0, so Item 2 is the third option, "zht".
    EXPECT_TRUE(d.Tap("Dropdown List/Item 2"));
    d.Step(1);
    // Holds just the pick: setting the value without notice at the start must not have reached the
    // listener.
    EXPECT_EQ(picked, std::vector<int>{2});
    EXPECT_EQ(*d.TextOf("Language/Caption"), "zht");
    EXPECT_FALSE(dd->IsOpen());
    EXPECT_FALSE(d.Exists("Dropdown List"));
    // From the keyboard a press takes the next option, round to the first.
    dd->OnSubmit();
    // Three options with index 2 chosen: the next one wraps to 0, and this change does notify.
    EXPECT_EQ(picked, (std::vector<int>{2, 0}));
    EXPECT_EQ(*d.TextOf("Language/Caption"), "en");
}

// Plays six frames at ten a second without looping: after 0.25 s frame index 2, the third, is
// shown. After 0.75 s all 0.6 s of frames are over, so the last one stays and the end is reported
// once.
TEST_F(Components, SpriteAnimationPlaysFramesAndEnds) {
    Node* n = e.CreateNode("Die");
    n->AddComponent<Image>();
    auto* anim = n->AddComponent<SpriteAnimation>();
    anim->EditStates().push_back({"DiceRoll", "Sprites/diceValues", {"1", "2", "3", "4", "5", "6"}, 10, false});
    std::vector<std::string> ended;
    anim->OnEnd().Add([&](const std::string& s) { ended.push_back(s); });
    anim->Play("DiceRoll");
    EXPECT_EQ(*d.SpriteOf("Die"), "Sprites/diceValues:1");
    d.RunFor(0.25);
    EXPECT_EQ(*d.SpriteOf("Die"), "Sprites/diceValues:3");
    d.RunFor(0.5);
    EXPECT_EQ(*d.SpriteOf("Die"), "Sprites/diceValues:6");
    EXPECT_EQ(ended, std::vector<std::string>{"DiceRoll"});
    EXPECT_FALSE(anim->IsPlaying());
}

// The shown frame depends on the time since Play, and that time runs on while the node is off;
// only the sprite stands still. Played for 0.15 s it shows frame 2. After 0.2 s off and 0.1 s on
// again, 0.45 s have passed, so it jumps to frame 5 and not to 3. Stop ends this for good:
// switching the node off and on does not start it again.
TEST_F(Components, SpriteAnimationStepsOnlyWhilePlayingOnAnActiveNode) {
    Node* n = e.CreateNode("Die");
    n->AddComponent<Image>();
    auto* anim = n->AddComponent<SpriteAnimation>();
    anim->EditStates().push_back({"Roll", "Sprites/diceValues", {"1", "2", "3", "4", "5", "6"}, 10, true});
    // Each step: what is done, then how long the frames run, then the sprite shown.
    const struct {
        const char* what;
        std::function<void()> act;
        double seconds;
        const char* sprite;
    } steps[] = {
        {"played", [&] { anim->Play("Roll"); }, 0.15, "Sprites/diceValues:2"},
        {"node off", [&] { n->SetActive(false); }, 0.2, "Sprites/diceValues:2"},
        {"node on", [&] { n->SetActive(true); }, 0.1, "Sprites/diceValues:5"},
        {"stopped", [&] { anim->Stop(); }, 0.2, "Sprites/diceValues:5"},
        {"stopped, toggled", [&] { n->SetActive(false), n->SetActive(true); }, 0.2, "Sprites/diceValues:5"},
        {"played while off", [&] { n->SetActive(false), anim->Play("Roll"); }, 0.25, "Sprites/diceValues:1"},
        {"node on again", [&] { n->SetActive(true); }, 0.1, "Sprites/diceValues:4"},
        {"disabled", [&] { anim->SetEnabled(false); }, 0.2, "Sprites/diceValues:4"},
    };
    // The steps build on each other, so their order matters. Played while off, the first frame is
    // shown at once and held; 0.25 + 0.1 s later, back on, the fourth appears.
    for (const auto& s : steps) {
        s.act();
        d.RunFor(s.seconds);
        EXPECT_EQ(*d.SpriteOf("Die"), s.sprite) << s.what;
    }
    // Taken out of the scene while it plays, it is not stepped; put back, it is; dropped while out,
    // it goes without a trace.
    anim->SetEnabled(true);
    anim->Play("Roll");
    // Detach hands over ownership, so the node and its components stay alive in out and the raw
    // pointers n and anim remain usable.
    auto out = n->Detach();
    d.RunFor(0.2);
    // Read from the node itself, because a lookup through the scene cannot find it while it is
    // detached.
    EXPECT_EQ(out->GetComponent<Image>()->SpriteName(), "1");
    e.Root().AddChild(std::move(out));
    d.RunFor(0.1);
    // The time outside the scene counts as well: 0.2 + 0.1 s after Play gives the fourth frame.
    EXPECT_EQ(*d.SpriteOf("Die"), "Sprites/diceValues:4");
    out = n->Detach();
    out.reset();
    // No expectation follows: the run passes if no frame touches the animation just destroyed.
    d.RunFor(0.2);
}

// A replay may reuse what an earlier Play looked up only while it is still right. Here the cache
// and then the frame names change in between.
TEST_F(Components, SpriteAnimationReplaysShowWhatALookupByNameFindsNow) {
    Node* n = e.CreateNode("Die");
    auto* img = n->AddComponent<Image>();
    auto* anim = n->AddComponent<SpriteAnimation>();
    anim->EditStates().push_back({"DiceRoll", "Sprites/diceValues", {"1", "2"}, 10, false});
    anim->Play("DiceRoll");
    anim->Play("DiceRoll");
    EXPECT_EQ(*d.SpriteOf("Die"), "Sprites/diceValues:1");
    // After the cache is cleared the atlas is read again: the frames come from the new one.
    e.GetResources().ClearCache();
    anim->Play("DiceRoll");
    auto reread = e.GetResources().LoadAtlas("Sprites/diceValues");
    ASSERT_TRUE(reread);
    // Compares sprite pointers, since the names are the same in the old and the new atlas.
    // Equality proves that Play took its frame from the atlas now in the cache.
    EXPECT_EQ(img->GetSprite(), reread->Find("1"));
    anim->EditStates()[0].frames = {"5", "6"};
    anim->Play("DiceRoll");
    EXPECT_EQ(*d.SpriteOf("Die"), "Sprites/diceValues:5");
}

// Switching states starts the new one at its first frame, and asking for an unknown one changes
// neither the state nor the sprite.
TEST_F(Components, SpriteAnimationSwitchesStatesAndFaultsOnUnknownOnes) {
    Node* n = e.CreateNode("Die");
    n->AddComponent<Image>();
    auto* anim = n->AddComponent<SpriteAnimation>();
    anim->EditStates().push_back({"Low", "Sprites/diceValues", {"1", "2"}, 10, true});
    anim->EditStates().push_back({"High", "Sprites/diceValues", {"5", "6"}, 10, true});
    const struct {
        const char* play;
        const char* state;  // the state playing after it
        const char* sprite;
    } steps[] = {
        {"High", "High", "Sprites/diceValues:5"},
        {"Low", "Low", "Sprites/diceValues:1"},
        {"High", "High", "Sprites/diceValues:5"},
        {"Missing", "High", "Sprites/diceValues:5"},  // an unknown state leaves the animation as it was
    };
    // By name, and by the place looked up once.
    for (const bool byIndex : {false, true}) {
        // Ends the state left playing by the pass by name, so that the pass by index has to start
        // it itself.
        anim->Stop();
        for (const auto& s : steps) {
            if (byIndex)
                anim->PlayState(anim->StateIndex(s.play));
            else
                anim->Play(s.play);
            EXPECT_EQ(anim->CurrentState(), s.state) << s.play << " by index " << byIndex;
            EXPECT_EQ(*d.SpriteOf("Die"), s.sprite) << s.play << " by index " << byIndex;
        }
    }
    EXPECT_EQ(anim->StateIndex("Low"), 0u);
    // Not found is reported as one past the last index. PlayState was given this value above and
    // left the running state alone.
    EXPECT_EQ(anim->StateIndex("Missing"), anim->States().size());
}

// The states can be edited at any time during play, so a step must cope with a frame index or a
// state that no longer exists.
TEST_F(Components, SpriteAnimationFollowsItsStatesEditedWhilePlaying) {
    Node* n = e.CreateNode("Die");
    n->AddComponent<Image>();
    auto* anim = n->AddComponent<SpriteAnimation>();
    anim->EditStates().push_back({"Roll", "Sprites/diceValues", {"1", "2", "3"}, 10, true});
    anim->Play("Roll");
    d.RunFor(0.25);
    EXPECT_EQ(*d.SpriteOf("Die"), "Sprites/diceValues:3");
    // Fewer frames: it loops over the ones left.
    anim->EditStates()[0].frames = {"5", "6"};
    d.RunFor(0.3);
    // 0.55 s in all is frame number 5 at ten a second; with two frames left, 5 modulo 2 is 1, the
    // second one, "6".
    EXPECT_EQ(*d.SpriteOf("Die"), "Sprites/diceValues:6");
    // The state gone: it stops, the last frame shown stays.
    anim->EditStates().clear();
    d.RunFor(0.2);
    EXPECT_FALSE(anim->IsPlaying());
    EXPECT_EQ(anim->CurrentState(), "");
    EXPECT_EQ(*d.SpriteOf("Die"), "Sprites/diceValues:6");
}

TEST_F(Components, SpritesSetAgainAfterOtherChangesAndOnAReplacedImage) {
    auto atlas = e.GetResources().LoadAtlas("Sprites/diceValues");
    ASSERT_TRUE(atlas);
    // Points into the atlas, so the atlas must be held for as long as this is used.
    const Sprite* one = atlas->Find("1");
    Node* n = e.CreateNode("Die");
    auto* img = n->AddComponent<Image>();
    // Setting the same sprite again must undo whatever was set in between.
    struct Between {
        const char* what;
        std::function<void()> change;
        const char* name;  // the sprite name it leaves
    };
    const Between between[] = {
        {"by name", [&] { img->SetSprite("Sprites/diceValues", "2"); }, "2"},
        {"picture", [&] { img->SetPicture("avatar.png"); }, ""},
        {"cleared", [&] { img->ClearSprite(); }, ""},
        {"other sprite", [&] { img->SetSprite(atlas, atlas->Find("5")); }, "5"},
    };
    for (const auto& [what, change, name] : between) {
        // Each case starts from the same sprite, changes the image, then sets that sprite again. A
        // shortcut that skips a sprite because it was the last one set this way would leave the
        // change showing.
        img->SetSprite(atlas, one);
        change();
        EXPECT_EQ(img->SpriteName(), name) << what;
        img->SetSprite(atlas, one);
        EXPECT_EQ(*d.SpriteOf("Die"), "Sprites/diceValues:1") << what;
        EXPECT_EQ(img->GetSprite(), one) << what;
        EXPECT_EQ(img->SpriteName(), "1") << what;
        EXPECT_EQ(img->AtlasName(), "Sprites/diceValues") << what;
    }
    // An animation draws on whichever Image the node has now.
    auto* anim = n->AddComponent<SpriteAnimation>();
    anim->EditStates().push_back({"Roll", "Sprites/diceValues", {"3", "4"}, 10, false});
    anim->Play("Roll");
    img->Destroy();
    // Lets the removal of the old Image finish before a new one is added to the node.
    d.Step(1);
    auto* fresh = n->AddComponent<Image>();
    // The animation played on the first Image before. Holding on to that one would leave the new
    // Image without a sprite.
    anim->Play("Roll");
    EXPECT_EQ(fresh->GetSprite(), atlas->Find("3"));
}

TEST_F(Components, ComponentRemovedBeforeTheNodeEntersTheScene) {
    auto detached = Node::Create("Loose");
    detached->AddComponent<Image>()->Destroy();  // not in a scene: gone at once
    EXPECT_EQ(detached->ComponentCount(), 0u);
    e.Root().AddChild(std::move(detached));
    d.Backend().SetNeedsDrawList(true);
    d.Step(1);
    EXPECT_EQ(e.DrawCount(), 0u);  // nothing left to draw
}

// The flag given to CreateSource decides looping: music, created with true, loops its clip.
TEST_F(Components, AudioSourcesOneShotsLoopsAndVolume) {
    auto clip = e.GetResources().LoadClip("Audio/click");
    ASSERT_TRUE(clip);
    auto sfx = e.GetAudio().CreateSource(false);
    auto music = e.GetAudio().CreateSource(true);
    sfx->PlayOneShot(*clip);
    sfx->PlayOneShot(*clip);  // overlaps
    music->Play(*clip);
    music->Play(AudioClip{"Audio/other", "/x.ogg"});  // replaces the first
    // A reference to the backend's record, so later changes of volume show up in it without asking
    // again. Stopped clips stay listed, which keeps the indices in the order of the calls.
    auto& played = d.Backend().PlayedClips();
    ASSERT_EQ(played.size(), 4u);
    EXPECT_FALSE(played[0].stopped);
    // One-shots on the same source do not cut each other off, unlike Play, which stops the clip
    // before it.
    EXPECT_FALSE(played[1].stopped);
    EXPECT_TRUE(played[2].stopped);
    EXPECT_TRUE(played[3].loop);
    EXPECT_EQ(music->ClipPath(), "Audio/other");
    music->SetVolume(0.25f);
    EXPECT_FLOAT_EQ(played[3].volume, 0.25f);
    music->SetMute(true);
    // Muting brings the clip's volume to 0 but does not stop it, so the source still counts as
    // playing.
    EXPECT_FLOAT_EQ(played[3].volume, 0);
    EXPECT_TRUE(music->IsPlaying());
    music->Stop();
    EXPECT_FALSE(music->IsPlaying());
}

TEST_F(Components, ScreenCaptureWritesAPngAfterTheNextFrame) {
    std::string dir = std::string(LUDO_BINARY_DIR) + "/engine-test-capture";
    // A picture left by an earlier run would fail the check below that nothing is written yet. It
    // also means that the capture has to create the folder itself.
    std::filesystem::remove_all(dir);
    std::string path = dir + "/ScreenShot.png";
    // Success here only means that the request was taken; the file appears with the next frame.
    ASSERT_TRUE(e.CaptureScreenshot(path));
    EXPECT_FALSE(std::filesystem::exists(path));
    d.Step(1);
    ASSERT_TRUE(std::filesystem::exists(path));
    std::ifstream in(path, std::ios::binary);
    char sig[8];
    in.read(sig, 8);
    // The PNG signature is eight bytes long, with the letters PNG in the second to fourth.
    EXPECT_EQ(std::string(sig + 1, 3), "PNG");
}

}  // namespace
}  // namespace ludo
