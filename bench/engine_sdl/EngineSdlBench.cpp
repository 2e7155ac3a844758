// Drawing cost of one frame of a scene shaped like the game board: the board picture, 16 pieces with
// their rings, 4 player panels (background, avatar, radial timer ring, flag, name, die, bubble, emoji),
// a top bar with texts and about 200 small markers: some 300 nodes in all.
//
// Target: under 4 ms per frame. Run with the offscreen driver (set by default here).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "engine/Engine.h"
#include "engine/sdl/SdlBackend.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "foundation/time/TimeSource.h"

namespace ludo {
namespace {

// The node takes the sprite's name, so the 200 markers share the name "star" and a lookup by name
// cannot tell them apart. The Image comes back rather than the node, because BuildBoardScene goes
// on to tint it, set its fill or, through GetNode, hang children on it.
Image* AddImage(Engine& e, Node* parent, const char* atlas, const std::string& sprite, Vector2 pos, Vector2 size) {
    Node* n = e.CreateNode(sprite, parent);
    n->SetSize(size);
    n->SetAnchoredPosition(pos);
    Image* img = n->AddComponent<Image>();
    img->SetSprite(atlas, sprite);
    return img;
}

// Works like AddImage for a caption, but each node is named "Text" whatever it says; sizes and
// positions are in the parent's units.
Text* AddText(Engine& e, Node* parent, const std::string& text, Vector2 pos, Vector2 size, float font) {
    Node* n = e.CreateNode("Text", parent);
    n->SetSize(size);
    n->SetAnchoredPosition(pos);
    Text* t = n->AddComponent<Text>();
    t->SetText(text);
    t->SetFontSize(font);
    return t;
}

// Builds the scene; returns the node count.
int BuildBoardScene(Engine& e) {
    // The count is kept by hand beside the calls and leaves out the root: 1 background + 1 board +
    // 200 markers + 32 for pieces and rings + 40 for panels + 6 in the top bar and title = 280.
    // Adjust it with each node added or removed, since it is only reported, not checked.
    Node* root = &e.Root();
    Node* bg = e.CreateNode("Background", root);
    // Anchored to opposite corners with no extra size, the background follows the root's size, so
    // it covers the frame at each resolution measured.
    bg->SetAnchors({0, 0}, {1, 1});
    bg->SetSizeDelta({0, 0});
    bg->AddComponent<Image>()->color = Color(0.27f, 0.13f, 0.48f, 1);
    int nodes = 1;
    Image* board = AddImage(e, root, "Board", "board", {0, 60}, {1050, 1050});
    ++nodes;
    // Markers over the track (move hints, highlights): small sprites on cells.
    for (int i = 0; i < 200; ++i) {
        // Fills rows of 15 cells, 70 units apart: i = 17 gives x = 2, y = 1, so position (-350,
        // 420). The last marker, i = 199, lands at x = 4, y = 13, so the 14th row holds only five.
        int x = i % 15, y = (i / 15) % 15;
        Image* m = AddImage(e, board->GetNode(), "Menu", "star", {-490.f + 70 * x, 490.f - 70 * y}, {30, 30});
        // Partly transparent, so the markers have to be blended with the board under them.
        m->color.a = 0.6f;
        ++nodes;
    }
    const char* pieces[4] = {"r1", "g1", "y1", "b1"};
    for (int i = 0; i < 16; ++i) {
        // Pieces stand 55 units apart while their rings are 84 wide, so neighbours overlap; i % 4
        // staggers the height and i / 4 below picks the colour, four in a row of each.
        Vector2 at{-400.f + 55 * i, -300.f + 40 * (i % 4)};
        Image* ring = AddImage(e, board->GetNode(), "Pieces", "ring", at, {84, 84});
        // Turns from 0 to 300 in steps of 20, so most rings are drawn rotated. The piece is added
        // as the ring's sibling, not its child, and so stays upright; coming later, it lies over
        // the ring.
        ring->GetNode()->SetLocalRotation(static_cast<float>(i * 20));
        AddImage(e, board->GetNode(), "Pieces", pieces[i / 4], at, {60, 84});
        nodes += 2;
    }
    const char* backs[4] = {"g_headback", "g_headback1", "g_headback2", "g_headback3"};
    const Vector2 seats[4] = {{-270, -600}, {-270, 700}, {270, 700}, {270, -600}};
    for (int p = 0; p < 4; ++p) {
        Image* panel = AddImage(e, root, "Menu", backs[p], seats[p], {416, 182});
        Node* pn = panel->GetNode();
        AddImage(e, pn, "Avatars", std::to_string(p + 1), {-120, 4}, {124, 124});
        Image* timer = AddImage(e, pn, "Menu", "timer_ring", {-120, 4}, {156, 156});
        timer->fillMethod = FillMethod::Radial360;
        // Fill amounts are 0.3, 0.45, 0.6 and 0.75, so each panel draws a different part of the
        // radial shape.
        timer->SetFillAmount(0.3f + 0.15f * p);
        AddImage(e, pn, "Flag", std::to_string(40 + p), {30, -38}, {72, 54});
        // Odd seats get a Chinese name, so the text drawing has to handle glyphs beyond Latin too.
        AddText(e, pn, p % 2 ? "小明" : "Lucky Star", {70, 34}, {250, 56}, 36);
        AddImage(e, pn, "Sprites/diceValues", std::to_string(p + 1), {160, -30}, {70, 70});
        AddImage(e, pn, "Menu", "dice_idle", {160, -30}, {90, 90});
        AddImage(e, pn, "Menu", "turn_tip", {0, 110}, {60, 52});
        Image* bubble = AddImage(e, pn, "Menu", "bubble", {60, 150}, {176, 122});
        AddImage(e, bubble->GetNode(), "Emoji", std::to_string(p + 1), {0, 12}, {80, 80});
        nodes += 10;
    }
    AddImage(e, root, "Coins", "coin", {-440, 880}, {64, 67});
    AddText(e, root, "12,580", {-310, 880}, {200, 60}, 40);
    AddImage(e, root, "Coins", "diamond", {-140, 880}, {64, 64});
    AddText(e, root, "36", {-30, 880}, {160, 60}, 40);
    AddText(e, root, "Ludo", {0, 760}, {900, 120}, 96);
    AddImage(e, root, "Menu", "btn_round_orange", {450, 880}, {104, 106});
    nodes += 6;
    return nodes;
}

// Only backend.Render is timed: the engine builds the draw list once, before the loop, and the
// same list is drawn over and over. Clock, sources, backend and engine are declared in the order
// they depend on each other, so they are torn down in reverse, with the clock outliving the
// engine.
void RenderBoardFrame(benchmark::State& state, bool software) {
    // The final 0 keeps a value already in the environment, so another driver can be chosen from
    // outside. It has to be set before SdlBackend is made.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    ManualClock clock(0);
    ScopedTimeSources sources(&clock, nullptr, nullptr);
    SdlOptions o;
    o.width = static_cast<int>(state.range(0));
    o.height = static_cast<int>(state.range(1));
    o.software = software;
    o.hidden = true;
    o.audio = false;
    SdlBackend backend(o);
    if (!backend.Ok()) {
        state.SkipWithError("no renderer");
        return;
    }
    Engine engine(backend);
    int nodes = BuildBoardScene(engine);
    for (int i = 0; i < 3; ++i) {  // warm: pictures and text textures loaded
        clock.Advance(1.0 / 60);
        engine.Tick();
    }
    // A reference to the engine's own list, so no Tick may come between here and the end of the
    // timed loop.
    const DrawList& list = engine.LastDrawList();
    for (auto _ : state) backend.Render(list);
    state.counters["nodes"] = nodes;
    state.counters["draws"] = static_cast<double>(list.commands.size());
    // The label names the renderer actually in use; the software flag only states what was asked
    // for.
    state.SetLabel(backend.RendererName());
}

void BM_SdlFrameSoftware(benchmark::State& state) { RenderBoardFrame(state, true); }
void BM_SdlFrameAccelerated(benchmark::State& state) { RenderBoardFrame(state, false); }

// Args are width and height, read back as range(0) and range(1). The second size has four times
// the pixels of the first, which shows how far the cost depends on area.
BENCHMARK(BM_SdlFrameSoftware)->Args({540, 960})->Args({1080, 1920})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SdlFrameAccelerated)->Args({540, 960})->Args({1080, 1920})->Unit(benchmark::kMillisecond);

// The whole frame of the engine on top: input, layout, draw list and drawing.
void BM_EngineTickSoftware(benchmark::State& state) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    ManualClock clock(0);
    ScopedTimeSources sources(&clock, nullptr, nullptr);
    // Width and height stay at the SdlOptions defaults, so compare the result with
    // BM_SdlFrameSoftware only for a matching size.
    SdlOptions o;
    o.software = true;
    o.hidden = true;
    o.audio = false;
    SdlBackend backend(o);
    Engine engine(backend);
    BuildBoardScene(engine);
    for (auto _ : state) {
        // The engine reads this manual clock, so each Tick sees a step of 1/60 s however long the
        // drawing really takes.
        clock.Advance(1.0 / 60);
        engine.Tick();
    }
}
BENCHMARK(BM_EngineTickSoftware)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace ludo

BENCHMARK_MAIN();
