// One frame of a board-shaped scene: ~300 nodes (a 15 x 15 board, 16 pieces, 4 player panels, menus),
// 50 running tweens, a turn-timer behaviour, layout, the draw list and a hit test.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "engine/headless/HeadlessDriver.h"
#include "engine/ui/Button.h"
#include "engine/ui/ContentSizeFitter.h"
#include "engine/ui/Image.h"
#include "engine/ui/SpriteAnimation.h"
#include "engine/ui/Text.h"

namespace ludo {
namespace {

class TimerRing : public Behaviour {
public:
    Image* ring = nullptr;
    float left = 15;

protected:
    void Update() override {
        ring->SetFillAmount(left / 15);
        left -= static_cast<float>(GetEngine()->UnscaledDeltaTime());
        if (left <= 0) left = 15;
    }
};

struct BoardScene {
    HeadlessDriver d;
    int nodes = 0;
    int tweens = 0;

    Node* Add(const std::string& name, Node* parent, Vector2 pos, Vector2 size, bool image = true) {
        Node* n = d.GetEngine().CreateNode(name, parent);
        n->SetSize(size);
        n->SetLocalPosition({pos.x, pos.y, 0});
        if (image) n->AddComponent<Image>()->raycastTarget = false;
        ++nodes;
        return n;
    }

    BoardScene() {
        Engine& e = d.GetEngine();
        Node* screen = Add("GameBoard", nullptr, {0, 0}, {1080, 1920}, false);
        Node* board = Add("Board", screen, {0, 0}, {1000, 1000});
        for (int y = 0; y < 15; ++y)
            for (int x = 0; x < 15; ++x) Add("Cell", board, {(x - 7) * 66.f, (y - 7) * 66.f}, {64, 64});
        Node* pieces = Add("Pieces", board, {0, 0}, {1000, 1000}, false);
        for (int i = 0; i < 16; ++i) {
            Node* p = Add(std::to_string(i), pieces, {(i % 4) * 70.f - 400, (i / 4) * 70.f - 400}, {60, 60});
            p->GetComponent<Image>()->raycastTarget = true;
            p->AddComponent<Button>();
            Node* content = Add("Content", p, {0, 0}, {60, 60});
            Add("Glow", content, {0, 0}, {70, 70});
            // Pulse and hop: two tweens per piece.
            e.Tweens().Scale(content, 1.2f, 0.5)->SetLoops(-1, LoopType::Yoyo);
            e.Tweens().LocalMove(p, {(i % 4) * 70.f - 300, (i / 4) * 70.f - 300, 0}, 0.2 * (i + 1))->SetLoops(-1, LoopType::Yoyo);
            tweens += 2;
        }
        for (int k = 0; k < 4; ++k) {
            Node* panel = Add("Player" + std::to_string(k), screen, {k % 2 ? 300.f : -300.f, k < 2 ? -750.f : 750.f}, {420, 220});
            Add("Back", panel, {0, 0}, {420, 220});
            Node* avatar = Add("Avatar", panel, {-140, 0}, {120, 120});
            Add("Frame", avatar, {0, 0}, {130, 130});
            Node* ring = Add("Timer", avatar, {0, 0}, {140, 140});
            ring->GetComponent<Image>()->fillMethod = FillMethod::Radial360;
            auto* timer = panel->AddComponent<TimerRing>();
            timer->ring = ring->GetComponent<Image>();
            Add("Flag", panel, {-60, 60}, {40, 30});
            Node* name = Add("Name", panel, {60, 50}, {220, 50}, false);
            name->AddComponent<Text>()->SetText("玩家 Player " + std::to_string(k));
            Node* dice = Add("Dice", panel, {140, -40}, {90, 90});
            dice->GetComponent<Image>()->raycastTarget = true;
            dice->AddComponent<Button>();
            Add("Value", dice, {0, 0}, {80, 80});
            Add("Roll", dice, {0, 0}, {80, 80})->SetActive(false);
            Add("Tip", panel, {0, 120}, {60, 40});
            Add("Bot", panel, {100, 100}, {50, 50});
            Node* bubble = Add("Bubble", panel, {0, 160}, {300, 80});
            bubble->AddComponent<ContentSizeFitter>()->horizontal = true;
            Node* word = Add("Word", bubble, {0, 0}, {280, 60}, false);
            word->AddComponent<Text>()->SetText("Good game!");
            Node* home = Add("Home", board, {k % 2 ? 330.f : -330.f, k < 2 ? -330.f : 330.f}, {330, 330});
            e.Tweens().Fade(home->GetComponent<Image>(), 0.3f, 0.6)->SetLoops(-1, LoopType::Yoyo);
            e.Tweens().Fade(avatar->GetComponent<Image>(), 0.5f, 1.0)->SetLoops(-1, LoopType::Yoyo);
            e.Tweens().Rotate(dice->Find("Value"), 360, 0.7)->SetLoops(-1, LoopType::Restart);
            tweens += 3;
        }
        // Menus and buttons around the board.
        Node* menu = Add("Menu", screen, {400, 880}, {200, 100});
        for (int i = 0; i < 6; ++i) {
            Node* b = Add("Button" + std::to_string(i), menu, {0, -110.f * i}, {180, 90});
            b->AddComponent<Button>();
            b->GetComponent<Image>()->raycastTarget = true;
            Add("Label", b, {0, 0}, {160, 60}, false)->AddComponent<Text>()->SetText("Menu item");
            e.Tweens().Scale(b, 1.05f, 0.8 + 0.1 * i)->SetLoops(-1, LoopType::Yoyo);
            ++tweens;
        }
        while (tweens < 50) {
            e.Tweens().Rotate(menu, 10, 1.0 + tweens * 0.01)->SetLoops(-1, LoopType::Yoyo);
            ++tweens;
        }
        d.Step(2);  // warm: Start hooks, caches, vector capacities
    }
};

// The whole frame a windowed backend asks for: tasks, tweens, updates, layout and the draw list.
void BM_Frame(benchmark::State& state) {
    BoardScene s;
    s.d.Backend().SetNeedsDrawList(true);
    for (auto _ : state) s.d.Step(1);
    state.counters["nodes"] = s.nodes;
    state.counters["tweens"] = static_cast<double>(s.d.GetEngine().Tweens().ActiveCount());
    state.counters["draws"] = static_cast<double>(s.d.GetEngine().DrawCount());
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Frame);

// The same frame while all four dice roll (sprite animations of the game's dice atlas), each rolled
// again every half second.
void BM_FrameRollingDice(benchmark::State& state) {
    BoardScene s;
    s.d.Backend().SetNeedsDrawList(true);
    std::vector<SpriteAnimation*> dice;
    for (int k = 0; k < 4; ++k) {
        Node* roll = s.d.Find("GameBoard/Player" + std::to_string(k) + "/Dice/Roll");
        roll->SetActive(true);
        auto* anim = roll->AddComponent<SpriteAnimation>();
        anim->EditStates().push_back({"DiceRoll", "Sprites/diceRoll", {"0", "1", "2", "3", "4", "5"}, 14, true});
        anim->Play("DiceRoll");
        dice.push_back(anim);
    }
    s.d.Step(1);
    int frame = 0;
    for (auto _ : state) {
        if (++frame % 30 == 0)
            for (SpriteAnimation* anim : dice) anim->Play("DiceRoll");
        s.d.Step(1);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FrameRollingDice);

// The same frame in behaviour tests, where nobody looks at the draw list.
void BM_FrameHeadless(benchmark::State& state) {
    BoardScene s;
    for (auto _ : state) s.d.Step(1);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FrameHeadless);

void BM_FrameWithTap(benchmark::State& state) {
    BoardScene s;
    Vector2 at = *s.d.ScreenPointOf("GameBoard/Board/Pieces/5");
    s.d.Backend().SetNeedsDrawList(true);
    for (auto _ : state) s.d.TapAt(at);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FrameWithTap);

void BM_HitTest(benchmark::State& state) {
    BoardScene s;
    Vector2 at = *s.d.ScreenPointOf("GameBoard/Player2/Dice");
    for (auto _ : state) benchmark::DoNotOptimize(s.d.GetEngine().HitTest(at));
}
BENCHMARK(BM_HitTest);

// Piece hops as the game plays them: timed tasks that each start a jump (handing back the last one, as
// pieces do), while a blink, a bob and a pulse per piece loop on; every tween is brought up to each
// hop's moment. Frames of 1/60 s, as players see them, and of 5 s, as the game simulator runs them.
// Items are frames.
void BM_Hops(benchmark::State& state) {
    HeadlessDriver d;
    Engine& e = d.GetEngine();
    Node* board = e.CreateNode("Board");
    Node* home = board->CreateChild("Home");
    e.Tweens().Fade(home->AddComponent<Image>(), 0.3f, 0.6)->SetLoops(-1, LoopType::Yoyo)->SetEase(Ease::InOutSine);
    e.Tweens().LocalMove(board->CreateChild("Tip"), {0, 20, 0}, 0.5)->SetLoops(-1, LoopType::Yoyo);
    int64_t hops = 0;
    for (int i = 0; i < 4; ++i) {
        Node* piece = board->CreateChild("Piece" + std::to_string(i));
        e.Tweens().Scale(piece, 1.1f, 0.4)->SetLoops(-1, LoopType::Yoyo);
        float x = 0;
        e.Tasks().Run(piece, 0.03 * (i + 1), [&e, &hops, piece, x, last = TweenPtr()]() mutable {
            x = x > 600 ? 0 : x + 40;
            last = e.Tweens().LocalJump(piece, {x, 0, 0}, 30, 1, 0.12, std::move(last));
            ++hops;
            return 0.12;
        });
    }
    const double frame = state.range(0) == 0 ? 1.0 / 60 : 5.0;
    for (auto _ : state) d.StepSeconds(frame);
    state.counters["hops"] = static_cast<double>(hops);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Hops)->ArgName("long")->Arg(0)->Arg(1);

// Game time the test driver gets through: 100,000 frames of 1/60 s.
void BM_DriverRun(benchmark::State& state) {
    BoardScene s;
    for (auto _ : state) s.d.RunFor(100000.0 / 60);
    state.SetItemsProcessed(state.iterations() * 100000);
}
BENCHMARK(BM_DriverRun)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
}  // namespace ludo

BENCHMARK_MAIN();
