// Tasks and tweens against the manual clock: exact end values and completion order.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/headless/HeadlessDriver.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/TweenAnimation.h"
#include "foundation/log/Log.h"

namespace ludo {
namespace {

// Drives a headless engine through chosen spans of time and checks what its tweens and tasks did,
// when and in what order. Fixture tests follow one path: set up nodes, start tweens or tasks, step
// the driver, then compare node values and the log that callbacks filled through Mark. Time read
// inside a callback is the moment that callback was due, not the end of the frame, and many
// expectations rest on this. Tests that go through a table of cases needing a clock at zero build
// their own driver for each case instead of using the shared one.
class Timing : public ::testing::Test {
protected:
    HeadlessDriver d;
    // Bound to the engine inside d, so d has to stay declared above it: members are initialised in
    // declaration order.
    Engine& e = d.GetEngine();
    std::vector<std::string> log;
    std::vector<double> at;
    // Pushes to both vectors together, so at[i] is the time of log[i]. Tests rely on this pairing
    // when they check the order first and the times by index afterwards.
    void Mark(const std::string& what) {
        log.push_back(what);
        at.push_back(e.Time());
    }
};

TEST(Ease, SineEasesGiveTheirCurveHoweverOftenAndInWhateverOrderAsked) {
    // Asked again, or asked for another sine ease at the same point, each gives its own curve.
    const float pi = 3.14159265358979323846f;
    struct Curve {
        Ease ease;
        float (*value)(float t, float pi);
    };
    // The reference formulas capture nothing, which is what lets the lambdas convert to plain
    // function pointers. InOutSine at t = 0.5, for example, gives -(cos(pi/2) - 1) / 2 = 0.5.
    const Curve curves[] = {
        {Ease::InSine, [](float t, float pi) { return 1 - std::cos(t * pi / 2); }},
        {Ease::OutSine, [](float t, float pi) { return std::sin(t * pi / 2); }},
        {Ease::InOutSine, [](float t, float pi) { return -(std::cos(pi * t) - 1) / 2; }},
    };
    // The curves form the innermost loop, so consecutive calls share the same t but change the
    // ease, and the second pass asks for every point once more. A result remembered by t alone
    // would show up as the wrong curve.
    for (int pass = 0; pass < 2; ++pass)
        for (int i = 1; i < 1000; ++i) {
            const float t = static_cast<float>(i) / 1000;
            for (const Curve& c : curves)
                EXPECT_FLOAT_EQ(EaseValue(c.ease, t), c.value(t, pi)) << static_cast<int>(c.ease) << " at " << t;
        }
    // The loop above runs from 0.001 to 0.999, so the ends are checked here, with exact equality
    // instead of the few-ulp tolerance of EXPECT_FLOAT_EQ.
    for (const Curve& c : curves) {
        EXPECT_EQ(EaseValue(c.ease, 0), 0);
        EXPECT_EQ(EaseValue(c.ease, 1), 1);
    }
}

TEST_F(Timing, TweenReachesExactEndAtExactTime) {
    Node* n = e.CreateNode("Piece");
    n->SetLocalPosition({10, 20, 0});
    e.Tweens().LocalMove(n, {110, -30, 0}, 0.2)->SetEase(Ease::OutQuad)->OnComplete([&] { Mark("done"); });
    d.RunFor(0.1);
    EXPECT_TRUE(log.empty());
    // Only strict bounds are checked halfway, because the eased value is not the subject here; the
    // exact demands are the landing point and the completion time.
    Vector3 mid = n->LocalPosition();
    EXPECT_GT(mid.x, 10);
    EXPECT_LT(mid.x, 110);
    d.RunFor(0.1);
    ASSERT_EQ(log.size(), 1u);
    EXPECT_DOUBLE_EQ(at[0], 0.2);
    EXPECT_EQ(n->LocalPosition(), Vector3(110, -30, 0));
}

TEST_F(Timing, LongFrameRunsChainedStepsInOrderWithCarriedTime) {
    Node* n = e.CreateNode("Piece");
    // A hop chain as the pieces use it: each step starts from the completion of the one before.
    std::function<void(int)> hop = [&](int k) {
        // k is copied because the parameter is gone by the time the completion runs. hop itself is
        // captured by reference, so it must outlive the steps below; being a std::function gives
        // the lambda a name by which it can start the next hop.
        e.Tweens().LocalJump(n, {static_cast<float>(k * 10), 0, 0}, 20, 1, 0.2)->OnComplete([&, k] {
            Mark("hop" + std::to_string(k));
            if (k < 5) hop(k + 1);
        });
    };
    hop(1);
    // Hops end at 0.2, 0.4 and 0.6, and the fourth is then 0.15 s in. If each new hop began at the
    // end of the frame instead of at its predecessor's completion, only hop1 would be logged.
    d.StepSeconds(0.75);  // one long frame covers three hops and most of the fourth
    ASSERT_EQ(log, (std::vector<std::string>{"hop1", "hop2", "hop3"}));
    EXPECT_NEAR(at[0], 0.2, 1e-9);
    EXPECT_NEAR(at[1], 0.4, 1e-9);
    EXPECT_NEAR(at[2], 0.6, 1e-9);
    // Brings the clock to 1.0, where hop4 (0.8) and hop5 (1.0) have both ended. Hop5 aims at x = 5
    // * 10, hence the final 50.
    d.StepSeconds(0.25);
    ASSERT_EQ(log.size(), 5u);
    EXPECT_NEAR(at[4], 1.0, 1e-9);
    EXPECT_EQ(n->LocalPosition(), Vector3(50, 0, 0));
}

TEST_F(Timing, JumpArcsAndLandsExactly) {
    Node* n = e.CreateNode("Piece");
    // Both ends lie at y = 0, so any height seen on the way comes from the jump alone. Halfway
    // through its 0.2 s the single hop stands at x = 50 and at its full height of 20.
    e.Tweens().LocalJump(n, {100, 0, 0}, 20, 1, 0.2);
    d.RunFor(0.1);
    EXPECT_NEAR(n->LocalPosition().x, 50, 1e-3);
    EXPECT_NEAR(n->LocalPosition().y, 20, 1e-3);  // the top of the hop
    d.RunFor(0.1);
    EXPECT_EQ(n->LocalPosition(), Vector3(100, 0, 0));
}

TEST_F(Timing, ToastSequenceFadesHoldsAndEnds) {
    Node* n = e.CreateNode("Toast");
    auto* g = n->AddComponent<CanvasGroup>();
    g->alpha = 0;
    auto s = e.Tweens().NewSequence(n);
    // Timeline of the sequence: fade in from 0 to 0.2, hold until 1.4, fade out until 2.0, then
    // the callback. Linear easing makes the alpha values below simple fractions of each fade.
    s->Append(e.Tweens().Fade(g, 1, 0.2)->SetEase(Ease::Linear));
    s->AppendInterval(1.2);
    s->Append(e.Tweens().Fade(g, 0, 0.6)->SetEase(Ease::Linear));
    s->AppendCallback([&] {
        n->SetActive(false);
        Mark("hidden");
    });
    d.RunFor(0.1);
    EXPECT_NEAR(g->alpha, 0.5f, 1e-4);
    d.RunFor(0.1);
    EXPECT_EQ(g->alpha, 1.0f);
    d.RunFor(1.2);
    EXPECT_EQ(g->alpha, 1.0f);
    // Reaches 1.7 s, which is 0.3 of the 0.6 s fade out, so alpha is 0.5 and the node must still
    // be active.
    d.RunFor(0.3);
    EXPECT_NEAR(g->alpha, 0.5f, 1e-4);
    EXPECT_TRUE(n->ActiveSelf());
    // Lands on 2.0, where the last fade ends and the callback is due at the same moment. Alpha has
    // to be exactly 0 even though the callback deactivates the node.
    d.RunFor(0.3);
    ASSERT_EQ(log.size(), 1u);
    EXPECT_NEAR(at[0], 2.0, 1e-9);
    EXPECT_EQ(g->alpha, 0.0f);
    EXPECT_FALSE(n->ActiveSelf());
}

TEST_F(Timing, KillingASequenceMidwayStopsItsCallbacks) {
    Node* n = e.CreateNode("Toast");
    auto* g = n->AddComponent<CanvasGroup>();
    auto s = e.Tweens().NewSequence(n);
    s->Append(e.Tweens().Fade(g, 1, 0.2))->AppendInterval(1.2)->AppendCallback([&] { Mark("old end"); });
    // Stops inside the hold, which lasts from 0.2 to 1.4. The callback would have come at 1.4, and
    // the run after the kill goes well past that.
    d.RunFor(1.0);
    s->Kill();
    d.RunFor(2.0);
    EXPECT_TRUE(log.empty());
}

TEST_F(Timing, SequenceJoinAndInsertRunSideBySide) {
    Node* a = e.CreateNode("A");
    Node* b = e.CreateNode("B");
    auto s = e.Tweens().NewSequence();
    s->Append(e.Tweens().LocalMove(a, {100, 0, 0}, 1)->SetEase(Ease::Linear));
    // Join starts the scale together with the step appended just before it, at 0, while Insert and
    // InsertCallback below take absolute positions in the sequence. Everything ends by 1.0, so the
    // sequence is as long as the move.
    s->Join(e.Tweens().Scale(b, 2, 1)->SetEase(Ease::Linear));
    s->Insert(0.5, e.Tweens().Rotate(a, 90, 0.5)->SetEase(Ease::Linear));
    s->InsertCallback(0.25, [&] { Mark("quarter"); });
    s->OnComplete([&] { Mark("end"); });
    // At 0.75 the move is at 75, the scale has gone from 1 to 1.75, and the rotation, which began
    // at 0.5, is halfway through its 0.5 s at 45.
    d.RunFor(0.75);
    EXPECT_NEAR(a->LocalPosition().x, 75, 1e-3);
    EXPECT_NEAR(b->LocalScale().x, 1.75, 1e-4);
    EXPECT_NEAR(a->LocalRotation(), 45, 1e-3);
    d.RunFor(0.25);
    EXPECT_EQ(log, (std::vector<std::string>{"quarter", "end"}));
    EXPECT_NEAR(at[0], 0.25, 1e-9);
    EXPECT_NEAR(at[1], 1.0, 1e-9);
    EXPECT_EQ(a->LocalRotation(), 90);
}

TEST_F(Timing, ATweenKeptAfterPlayingOutInOneLongFrameGoesBackToWhereItStarted) {
    for (bool jump : {false, true}) {
        Node* n = e.CreateNode("N");
        n->SetLocalPosition({10, 20, 0});
        TweenPtr t = jump ? e.Tweens().LocalJump(n, {110, 20, 0}, 30, 1, 0.2) : e.Tweens().LocalMove(n, {110, 20, 0}, 0.2);
        // Keeps the tween alive after it completes, so that it can still be played backwards.
        t->SetAutoKill(false);
        // The step is longer than the whole tween, so it starts and finishes within one frame and
        // no position in between is ever shown. The starting point (10, 20, 0) must still have
        // been recorded for the way back.
        d.StepSeconds(0.5);
        EXPECT_EQ(n->LocalPosition(), Vector3(110, 20, 0)) << jump;
        t->PlayBackwards();
        d.StepSeconds(0.5);
        EXPECT_EQ(n->LocalPosition(), Vector3(10, 20, 0)) << jump;
    }
}

TEST_F(Timing, PlayForwardAndBackwardBetweenTwoValues) {
    Node* panel = e.CreateNode("Cheat");
    panel->SetLocalPosition({0, -300, 0});
    auto* anim = panel->AddComponent<TweenAnimation>();
    anim->kind = TweenAnimation::Kind::LocalMove;
    anim->to = {0, 0, 0};
    anim->duration = 0.3;
    anim->ease = Ease::Linear;
    // Holds before anything has played: the panel's own position, y = -300, counts as the start,
    // and only the target is set on the component.
    EXPECT_TRUE(anim->IsAtStart());
    anim->PlayForward();
    d.RunFor(0.3);
    EXPECT_EQ(panel->LocalPosition(), Vector3(0, 0, 0));
    EXPECT_FALSE(anim->IsAtStart());
    anim->PlayBackwards();
    d.RunFor(0.15);
    EXPECT_NEAR(panel->LocalPosition().y, -150, 1e-3);
    d.RunFor(0.15);
    EXPECT_EQ(panel->LocalPosition(), Vector3(0, -300, 0));
    EXPECT_TRUE(anim->IsAtStart());
    // Killed from outside ("stop its animations"): the animation is made again on the next play.
    e.Tweens().Kill(panel);
    // The panel stands at y = -300 again, so the rebuilt animation has the same start and end as
    // the first one.
    anim->PlayForward();
    d.RunFor(0.3);
    EXPECT_EQ(panel->LocalPosition(), Vector3(0, 0, 0));
}

TEST_F(Timing, AutoPlayRestartsOnEveryActivation) {
    Node* n = e.CreateNode("Spin");
    auto* anim = n->AddComponent<TweenAnimation>();
    anim->kind = TweenAnimation::Kind::Rotate;
    anim->toValue = 90;
    anim->duration = 1;
    anim->ease = Ease::Linear;
    // Not playing by itself at first: activity changes leave it alone.
    n->SetActive(false);
    n->SetActive(true);
    // Half a second would have turned the node by 45 degrees if toggling its activity had started
    // the animation.
    d.RunFor(0.5);
    EXPECT_EQ(n->LocalRotation(), 0);
    anim->SetAutoPlay(true);
    n->SetActive(false);
    n->SetActive(true);
    d.RunFor(0.5);
    EXPECT_NEAR(n->LocalRotation(), 45, 1e-3);
    // The rotation stands at 45 here. A restart gives 0.25 * 90 = 22.5 a quarter second later,
    // whereas going on would give 67.5.
    n->SetActive(false);
    n->SetActive(true);
    d.RunFor(0.25);
    EXPECT_NEAR(n->LocalRotation(), 22.5, 1e-3);
    // With auto play off again, the toggle neither restarts nor stops the running rotation: it
    // goes on from 22.5 to 45.
    anim->SetAutoPlay(false);
    n->SetActive(false);
    n->SetActive(true);
    d.RunFor(0.25);
    EXPECT_NEAR(n->LocalRotation(), 45, 1e-3);
}

TEST_F(Timing, LoopsRestartYoyoAndInfinite) {
    struct Case {
        LoopType type;
        int loops;
        double at;
        float expect;
        bool active;
    };
    // Each play lasts one second, so the whole part of the time counts finished plays and the rest
    // is progress in the current one. Yoyo at 1.75 is three quarters of the way back, at 25; at
    // 10.25 ten plays are over and the eleventh runs forward, again at 25.
    const Case cases[] = {
        {LoopType::Restart, 2, 1.5, 50, true},
        {LoopType::Restart, 2, 2.0, 100, false},
        {LoopType::Yoyo, 2, 1.5, 50, true},
        {LoopType::Yoyo, 2, 1.75, 25, true},
        {LoopType::Yoyo, 2, 2.0, 0, false},
        {LoopType::Yoyo, -1, 10.25, 25, true},
        {LoopType::Restart, -1, 10.25, 25, true},
    };
    for (const Case& c : cases) {
        HeadlessDriver dd;
        Node* n = dd.GetEngine().CreateNode("N");
        // The chained setters return a raw pointer, so a shared handle is taken from it. Without
        // one, asking IsActive after the tween has ended could touch a destroyed object.
        auto t = dd.GetEngine().Tweens().LocalMove(n, {100, 0, 0}, 1)->SetEase(Ease::Linear)->SetLoops(c.loops, c.type)->shared_from_this();
        // All the time passes in a single frame, so the loop ends before that point are crossed
        // inside it.
        dd.StepSeconds(c.at);
        EXPECT_NEAR(n->LocalPosition().x, c.expect, 1e-3) << "loops " << c.loops << " at " << c.at;
        EXPECT_EQ(t->IsActive(), c.active) << "loops " << c.loops << " at " << c.at;
    }
}

TEST_F(Timing, QuietTweensShowWhatWatchedOnesShowBitForBit) {
    // A tween with nothing to call on the way and the same tween with an update callback show exactly
    // the same, frame after frame.
    struct Case {
        const char* name;
        Tween* (*make)(TweenManager& tm, Node* n);
    };
    const Case cases[] = {
        {"move once", [](TweenManager& tm, Node* n) { return tm.LocalMove(n, {100, -40, 3}, 0.3)->SetEase(Ease::OutQuad); }},
        {"move yoyo thrice", [](TweenManager& tm, Node* n) {
             return tm.LocalMove(n, {100, 0, 0}, 0.25)->SetEase(Ease::InOutSine)->SetLoops(3, LoopType::Yoyo);
         }},
        {"scale forever", [](TweenManager& tm, Node* n) { return tm.Scale(n, 1.7f, 0.4)->SetEase(Ease::Linear)->SetLoops(-1); }},
        {"blink", [](TweenManager& tm, Node* n) {
             return tm.Fade(n->GetComponent<Image>(), 0.3f, 0.6)->SetEase(Ease::InOutSine)->SetLoops(-1, LoopType::Yoyo);
         }},
        {"hop", [](TweenManager& tm, Node* n) { return tm.LocalJump(n, {40, 10, 0}, 30, 1, 0.2)->SetEase(Ease::Linear); }},
        {"spin twice after a wait", [](TweenManager& tm, Node* n) {
             return tm.Rotate(n, 360, 0.15)->SetEase(Ease::OutBack)->SetLoops(2)->SetDelay(0.1);
         }},
        {"kept at its end", [](TweenManager& tm, Node* n) { return tm.Scale(n, 0.5f, 0.2)->SetAutoKill(false); }},
    };
    // The steps are uneven so that some land on an end, some fall inside a play and some cross
    // several. The first two add up to 0.2, the end of the hop, and 1.1 spans more than two plays
    // of the 0.4 s scale.
    const double frames[] = {0.05, 0.15, 0.2, 0.013, 0.3, 0.6, 0.0001, 1.1, 0.25, 0.4, 2.5};
    for (const Case& c : cases) {
        HeadlessDriver dd;
        TweenManager& tm = dd.GetEngine().Tweens();
        Node* quiet = dd.GetEngine().CreateNode("Quiet");
        Node* watched = dd.GetEngine().CreateNode("Watched");
        // Both nodes get the same uneven starting values, so any difference later comes from the
        // tween and not from the set-up.
        for (Node* n : {quiet, watched}) {
            n->AddComponent<Image>()->color.a = 0.9f;
            n->SetLocalPosition({-7.5f, 3.25f, 0});
        }
        c.make(tm, quiet);
        int updates = 0;
        // The callback is the only difference between the two tweens. The counter proves it really
        // ran, since otherwise the comparison would be between two quiet tweens.
        c.make(tm, watched)->OnUpdate([&] { ++updates; });
        for (double frame : frames) {
            dd.StepSeconds(frame);
            // Compared without tolerance: both ways of advancing must do the same arithmetic, not
            // just arrive close to each other.
            EXPECT_EQ(quiet->LocalPosition(), watched->LocalPosition()) << c.name << " after " << frame;
            EXPECT_EQ(quiet->LocalScale(), watched->LocalScale()) << c.name << " after " << frame;
            EXPECT_EQ(quiet->LocalRotation(), watched->LocalRotation()) << c.name << " after " << frame;
            EXPECT_EQ(quiet->GetComponent<Image>()->color.a, watched->GetComponent<Image>()->color.a) << c.name << " after " << frame;
        }
        EXPECT_GT(updates, 0) << c.name;
    }
}

TEST_F(Timing, AnEndedTweenHandedBackPlaysLikeANewOne) {
    // A mover hands back its last hop (a piece its last stacking move and scale) when it starts the
    // next: set up again, that one plays exactly like a new tween, whatever ease and callback it was
    // given before (every other hop is given some). One that someone else still holds is left to them
    // and a new one is made.
    struct Case {
        const char* name;
        TweenPtr (*make)(TweenManager& tm, Node* n, Vector3 to, TweenPtr ended);
    };
    // A null handle picks the call without a tween to reuse, which serves the fresh node every
    // time and the handed node on its first hop.
    const Case cases[] = {
        {"jump", [](TweenManager& tm, Node* n, Vector3 to, TweenPtr ended) {
             return ended ? tm.LocalJump(n, to, 30, 1, 0.2, std::move(ended)) : tm.LocalJump(n, to, 30, 1, 0.2);
         }},
        {"move", [](TweenManager& tm, Node* n, Vector3 to, TweenPtr ended) {
             return ended ? tm.LocalMove(n, to, 0.2, std::move(ended)) : tm.LocalMove(n, to, 0.2);
         }},
        {"scale", [](TweenManager& tm, Node* n, Vector3 to, TweenPtr ended) {
             return ended ? tm.Scale(n, to * 0.1f, 0.2, std::move(ended)) : tm.Scale(n, to * 0.1f, 0.2);
         }},
    };
    TweenManager& tm = e.Tweens();
    for (const Case& c : cases) {
        Node* fresh = e.CreateNode(std::string("Fresh ") + c.name);
        Node* handed = e.CreateNode(std::string("Handed ") + c.name);
        TweenPtr last;
        int freshEnds = 0, handedEnds = 0;
        for (int hop = 0; hop < 6; ++hop) {
            const Vector3 to{40.f * static_cast<float>(hop), 10.f * static_cast<float>(hop % 2), 0};
            TweenPtr made = c.make(tm, fresh, to, nullptr);
            // Only the address is kept, because the move on the next line empties last. A second
            // TweenPtr here would count as another holder and prevent the reuse.
            const Tween* before = last.get();
            last = c.make(tm, handed, to, std::move(last));
            if (before) {
                EXPECT_EQ(last.get(), before) << c.name << " hop " << hop;
            }
            // Hops 0, 2 and 4 get an ease and a callback, the odd ones neither. An ease left over
            // would make the positions differ on odd hops, and a callback left over would push
            // handedEnds above 3.
            if (hop % 2 == 0) {
                made->SetEase(Ease::InBack)->OnComplete([&] { ++freshEnds; });
                last->SetEase(Ease::InBack)->OnComplete([&] { ++handedEnds; });
            }
            made.reset();
            // 0.07 + 0.13 makes up the full 0.2 s, so each hop is compared once on the way and
            // once at its end, and has ended before it is handed back.
            for (double frame : {0.07, 0.13}) {
                d.StepSeconds(frame);
                EXPECT_EQ(fresh->LocalPosition(), handed->LocalPosition()) << c.name << " hop " << hop << " after " << frame;
                EXPECT_EQ(fresh->LocalScale(), handed->LocalScale()) << c.name << " hop " << hop << " after " << frame;
            }
        }
        EXPECT_EQ(freshEnds, 3) << c.name;
        EXPECT_EQ(handedEnds, 3) << c.name;
        // The copy makes a second owner, so handing over last no longer gives up the tween
        // completely: kept must stay ended and a different object must come back.
        TweenPtr kept = last;
        TweenPtr next = c.make(tm, handed, {0, 0, 0}, std::move(last));
        EXPECT_NE(next.get(), kept.get()) << c.name;
        EXPECT_FALSE(kept->IsActive()) << c.name;
        EXPECT_TRUE(next->IsActive()) << c.name;
    }
}

TEST_F(Timing, TweensOfANodeThatGoesStopAtTheNextStep) {
    // Marked for destruction in the scene, or deleted outright by the one who owns it: either way the
    // node's tweens stop before touching it again, while those of other nodes play on.
    for (bool outright : {false, true}) {
        // Made outside the scene, so the test alone decides when it is deleted. In the pass that
        // marks a scene node instead, it has no tween and takes no part.
        std::unique_ptr<Node> owned = Node::Create("Owned");
        Node* going = outright ? owned.get() : e.CreateNode("Marked");
        Node* staying = e.CreateNode("Staying");
        e.Tweens().LocalMove(going, {100, 0, 0}, 1);
        e.Tweens().LocalMove(staying, {100, 0, 0}, 1)->SetEase(Ease::Linear);
        d.StepSeconds(0.25);
        EXPECT_EQ(e.Tweens().ActiveCount(), 2u) << outright;
        if (outright)
            owned.reset();
        else
            going->Destroy();
        d.StepSeconds(0.25);
        // The node may be gone by now, so the test looks at the number of active tweens and not at
        // the node. The other tween is at 50 after two steps of 0.25.
        EXPECT_EQ(e.Tweens().ActiveCount(), 1u) << outright;
        EXPECT_NEAR(staying->LocalPosition().x, 50, 1e-3) << outright;
        // The staying node's tween still has half a second to run. Left active, it would be
        // counted in the second pass, which expects exactly two.
        e.Tweens().KillAll();
    }
}

TEST_F(Timing, APausedTweenPlayedAgainGoesOnFromTheFrameItWasWokenIn) {
    // The tween waits paused through a whole frame, then plays again: from outside, or from the
    // completion of another tween in a long frame. Woken by a tween made before it, it still gets its
    // share of that frame; by one made after it, that frame is over for it already.
    enum class Waker { None, MadeBefore, MadeAfter };
    struct Case {
        Waker waker;
        float afterWake, oneFrameLater;
    };
    // Every case is paused at 25 and woken around the third step, which is 0.5 long. Woken by hand
    // or by an earlier tween, it gets that whole step and reaches 75, not just the part after the
    // wake-up; woken by a later tween it stays at 25 and moves only in the next step, to 50.
    const Case cases[] = {
        {Waker::None, 75, 100},
        {Waker::MadeBefore, 75, 100},
        {Waker::MadeAfter, 25, 50},
    };
    for (const Case& c : cases) {
        HeadlessDriver dd;
        TweenManager& tm = dd.GetEngine().Tweens();
        Node* n = dd.GetEngine().CreateNode("N");
        Node* w = dd.GetEngine().CreateNode("W");
        TweenPtr t;
        // t is captured by reference because in the MadeBefore case it is still null when the
        // waker is made. The waker ends at 0.95, inside the third step, which runs from 0.75 to
        // 1.25.
        auto makeWaker = [&] { tm.LocalMove(w, {1, 0, 0}, 0.95)->OnComplete([&] { t->Play(); }); };
        if (c.waker == Waker::MadeBefore) makeWaker();
        // Creation order is what separates the cases: the waker is made either just before or just
        // after this tween.
        t = tm.LocalMove(n, {100, 0, 0}, 1)->SetEase(Ease::Linear)->shared_from_this();
        if (c.waker == Waker::MadeAfter) makeWaker();
        dd.StepSeconds(0.25);
        t->Pause();
        dd.StepSeconds(0.5);
        EXPECT_NEAR(n->LocalPosition().x, 25, 1e-3);
        if (c.waker == Waker::None) t->Play();
        dd.StepSeconds(0.5);
        EXPECT_NEAR(n->LocalPosition().x, c.afterWake, 1e-3) << static_cast<int>(c.waker);
        dd.StepSeconds(0.25);
        EXPECT_NEAR(n->LocalPosition().x, c.oneFrameLater, 1e-3) << static_cast<int>(c.waker);
        // The waker has ended by now, so this tween alone can be counted: it is finished at 100
        // and still active at 50.
        EXPECT_EQ(tm.ActiveCount(), c.oneFrameLater < 100 ? 1u : 0u) << static_cast<int>(c.waker);
    }
}

TEST_F(Timing, ManyShortLoopsInOneLongFrameEndCorrectly) {
    Node* n = e.CreateNode("N");
    bool done = false;
    // 2000001 plays of a microsecond take just over 2 s, so all of them fit into the single 3 s
    // step.
    e.Tweens().LocalMove(n, {100, 0, 0}, 1e-6)->SetLoops(2000001, LoopType::Yoyo)->OnComplete([&] { done = true; });
    d.StepSeconds(3);
    EXPECT_TRUE(done);
    EXPECT_EQ(n->LocalPosition(), Vector3(100, 0, 0));  // an odd count of yoyo plays ends forward
}

TEST_F(Timing, EndedTweensAreLetGoAndHandlesOutliveTheEngine) {
    // However a tween ends, the engine keeps nothing of it once the caller has let go of its handle.
    enum class End { Completes, KilledWhilePaused, KilledInASequence, EngineGoes };
    for (End end : {End::Completes, End::KilledWhilePaused, End::KilledInASequence, End::EngineGoes}) {
        auto dd = std::make_unique<HeadlessDriver>();
        TweenManager& tm = dd->GetEngine().Tweens();
        Node* n = dd->GetEngine().CreateNode("N");
        // Only the Completes case can run out by itself, after one second. The others loop
        // forever, so nothing but the kill or the engine's end can stop them.
        TweenPtr t = tm.Scale(n, 2, 1)->SetLoops(end == End::Completes ? 1 : -1)->shared_from_this();
        SequencePtr s;
        if (end == End::KilledInASequence) {
            s = tm.NewSequence();
            s->Append(t);
        }
        dd->StepSeconds(0.5);
        if (end == End::KilledWhilePaused) {
            t->Pause();
            dd->StepSeconds(0.5);  // set aside while it waits
        }
        if (end == End::KilledWhilePaused) t->Kill();
        if (end == End::KilledInASequence) s->Kill();
        if (end == End::EngineGoes) {
            // tm refers into this engine and must not be used from here on. The handle t stays
            // valid, and calls on it must do nothing.
            dd.reset();
            EXPECT_FALSE(t->IsActive());
            t->Play();
            t->Restart();
            t->Kill(true);  // ignored: nothing is left to drive
        } else {
            // Takes the Completes case past its one second and gives the manager a step in which
            // to drop the tweens that were killed.
            dd->StepSeconds(1);
        }
        EXPECT_FALSE(t->IsActive()) << static_cast<int>(end);
        s.reset();  // a sequence the engine has let go of goes now, and with it its hold of the step
        EXPECT_EQ(t.use_count(), 1) << static_cast<int>(end);  // nothing but this handle keeps the tween
    }
}

TEST_F(Timing, LoopEndCallbacksSeeTheLoopEndValueWithinOneLongFrame) {
    Node* n = e.CreateNode("N");
    auto* g = n->AddComponent<CanvasGroup>();
    g->alpha = 1;
    std::vector<float> seen;
    // The plays end at 0.1, 0.2 and 0.3 with alpha 0, 1 and 0. Each callback must see its own end
    // value, not the value at the end of the frame, which is 0.5 at 0.35, halfway through the
    // fourth play.
    e.Tweens().Fade(g, 0, 0.1)->SetEase(Ease::Linear)->SetLoops(4, LoopType::Yoyo)->OnStepComplete([&] { seen.push_back(g->alpha); });
    d.StepSeconds(0.35);  // three loop ends in one frame
    EXPECT_EQ(seen, (std::vector<float>{0, 1, 0}));
    EXPECT_NEAR(g->alpha, 0.5f, 1e-4);
}

TEST_F(Timing, KillTargetWithAndWithoutCompleting) {
    Node* n = e.CreateNode("N");
    e.Tweens().LocalMove(n, {100, 0, 0}, 1)->OnComplete([&] { Mark("a"); });
    d.RunFor(0.5);
    // Kill returns how many tweens it ended. With false the node stays where it is and the
    // completion callback is dropped.
    EXPECT_EQ(e.Tweens().Kill(n, false), 1);
    d.RunFor(1);
    EXPECT_TRUE(log.empty());
    EXPECT_LT(n->LocalPosition().x, 100);
    e.Tweens().Scale(n, 3, 1)->OnComplete([&] { Mark("b"); });
    d.RunFor(0.5);
    // With true the tween jumps to its end and its callback runs inside the call, as the log is
    // checked without another step.
    EXPECT_EQ(e.Tweens().Kill(n, true), 1);
    EXPECT_EQ(log, std::vector<std::string>{"b"});
    EXPECT_EQ(n->LocalScale(), Vector3(3, 3, 3));
}

TEST_F(Timing, TasksAfterEveryNextFrameUntil) {
    Node* owner = e.CreateNode("Owner");
    e.Tasks().After(owner, 0.7, [&] { Mark("die"); });
    int ticks = 0;
    // The last argument asks for a first run right away, and the return value says whether to go
    // on. With ++ticks < 3 the runs at 0 and 1 continue and the one at 2 stops the task.
    e.Tasks().Every(owner, 1.0, [&] {
        Mark("tick");
        return ++ticks < 3;
    }, true);
    uint64_t frameAtSchedule = e.FrameCount();
    uint64_t ranFrame = 0;
    e.Tasks().NextFrame(owner, [&] { ranFrame = e.FrameCount(); });
    bool ready = false;
    // Checks the condition first after 0.2 s and then every 0.1 s, and runs the second function
    // once it holds.
    e.Tasks().Until(owner, 0.2, 0.1, [&] { return ready; }, [&] { Mark("ready"); });
    EXPECT_EQ(log, std::vector<std::string>{"tick"});  // first run at once
    // One frame is enough for the NextFrame task. It also shifts the clock, so ready turns true
    // between the checks at 0.5 and 0.6.
    d.Step(1);
    EXPECT_EQ(ranFrame, frameAtSchedule + 1);
    d.RunFor(0.5);
    ready = true;
    d.RunFor(3);
    EXPECT_EQ(log, (std::vector<std::string>{"tick", "ready", "die", "tick", "tick"}));
    EXPECT_NEAR(at[2], 0.7, 1e-9);
    EXPECT_NEAR(at[3], 1.0, 1e-9);
    EXPECT_NEAR(at[4], 2.0, 1e-9);
    EXPECT_NEAR(at[1], 0.6, 1e-9);  // checks at 0.2, 0.3, ... the first after `ready` at ~0.517
    EXPECT_EQ(e.Tasks().RunningCount(), 0u);
}

TEST_F(Timing, ARepeatingTaskTakesItsTurnAmongOthersDueInTheSameLongFrame) {
    // Due at the same moment, what was scheduled first runs first; a chain run again comes before
    // later moments and after earlier ones.
    Node* owner = e.CreateNode("Owner");
    int hops = 0;
    // The returned number is the wait until the next run, so the hops come at 0.25, 0.5, 0.75 and
    // 1.0. Each rerun counts as scheduled when the previous run ended, not when the chain was
    // first set up.
    e.Tasks().Run(owner, 0.25, [&] {
        Mark("hop");
        if (++hops == 1) e.Tasks().After(owner, 0.5, [&] { Mark("made by the first hop"); });
        return hops < 4 ? 0.25 : Scheduler::Stop;
    });
    // Due at 0.5 together with the second hop, but scheduled at 0 while that hop was scheduled at
    // 0.25, so this one goes first. At 0.75 the task made during the first hop likewise beats the
    // third hop, scheduled at 0.5.
    e.Tasks().After(owner, 0.5, [&] { Mark("made before"); });
    e.Tasks().After(owner, 0.6, [&] { Mark("between"); });
    d.StepSeconds(1.1);
    EXPECT_EQ(log, (std::vector<std::string>{"hop", "made before", "hop", "between", "made by the first hop", "hop", "hop"}));
    const double times[] = {0.25, 0.5, 0.5, 0.6, 0.75, 0.75, 1.0};
    // Stops the test if the counts differ, since the loop below uses the same index for both
    // arrays.
    ASSERT_EQ(at.size(), std::size(times));
    for (size_t i = 0; i < at.size(); ++i) EXPECT_NEAR(at[i], times[i], 1e-9) << i;
}

TEST_F(Timing, ChainedWaitsKeepTimeThroughALongFrame) {
    // A coroutine-style task: a step every 0.2 s, one long frame covering four of them.
    Node* owner = e.CreateNode("Owner");
    int steps = 0;
    e.Tasks().Run(owner, 0.2, [&] {
        Mark("step");
        return ++steps < 4 ? 0.2 : Scheduler::Stop;
    });
    // Each wait is counted from the moment the step was due, so steps run at 0.2, 0.4, 0.6 and
    // 0.8, all inside 0.85.
    d.StepSeconds(0.85);
    ASSERT_EQ(steps, 4);
    EXPECT_NEAR(at[3], 0.8, 1e-9);
}

TEST_F(Timing, ATaskSeesTweensAsTheyAreAtItsMoment) {
    Node* n = e.CreateNode("N");
    e.Tweens().LocalMove(n, {100, 0, 0}, 1)->SetEase(Ease::Linear);
    float seen = -1;
    // Tweens must be brought up to 0.5 before this runs, and then on to 0.75. Moving them for the
    // whole frame first would show 75 here, and running tasks first would show 0.
    e.Tasks().After(n, 0.5, [&] { seen = n->LocalPosition().x; });
    d.StepSeconds(0.75);  // both fall into one long frame
    EXPECT_NEAR(seen, 50, 1e-3);
    EXPECT_NEAR(n->LocalPosition().x, 75, 1e-3);
}

TEST_F(Timing, ATinyPeriodAfterALongPauseDoesNotHang) {
    Node* owner = e.CreateNode("Owner");
    long runs = 0;
    // The comma expression counts the run and returns true, so the task never ends by itself.
    e.Tasks().Every(owner, 1e-9, [&] { return ++runs, true; });
    // An hour at this period would mean 3.6 million million runs. The number of runs in one frame
    // has to be bounded, and the task must survive reaching that bound.
    d.StepSeconds(3600);  // an hour in the background
    EXPECT_LE(runs, 1000);
    d.Step(1);
    EXPECT_GT(runs, 1000);  // and it goes on
}

TEST_F(Timing, TaskHandleAndOwnerCancel) {
    Node* owner = e.CreateNode("Owner");
    TaskOwner service;
    auto h = e.Tasks().After(owner, 0.5, [&] { Mark("node"); });
    e.Tasks().After(&service, 0.5, [&] { Mark("service"); });
    // A task without an owner is reached by neither the handle's cancel nor CancelAll, so it alone
    // runs. The cast gives the null a node pointer type.
    e.Tasks().After(static_cast<Node*>(nullptr), 0.5, [&] { Mark("free"); });
    EXPECT_TRUE(h.IsRunning());
    h.Cancel();
    EXPECT_FALSE(h.IsRunning());
    service.CancelAll();
    d.RunFor(1);
    EXPECT_EQ(log, std::vector<std::string>{"free"});
}

TEST_F(Timing, HandlesOfEndedTasksLeaveTheTasksThatReuseTheirSlots) {
    Node* owner = e.CreateNode("Owner");
    auto ended = e.Tasks().After(owner, 0.1, [&] { Mark("first"); });
    auto stopped = e.Tasks().Run(owner, 0.1, [&] { return Mark("stopped"), Scheduler::Stop; });
    d.RunFor(0.2);
    auto cancelled = e.Tasks().After(owner, 0.1, [&] { Mark("cancelled"); });
    cancelled.Cancel();
    // Slots are reused: these take the places of the three above.
    std::vector<TaskHandle> later;
    // name is copied into the lambda because the loop variable has changed or gone by the time the
    // task runs; the string literal it points to stays.
    for (const char* name : {"a", "b", "c"}) later.push_back(e.Tasks().After(owner, 0.1, [&, name] { Mark(name); }));
    // A handle that matched by slot alone would report a, b and c as its own and cancel them. The
    // log below shows that all three still ran.
    for (TaskHandle* stale : {&ended, &stopped, &cancelled}) {
        EXPECT_FALSE(stale->IsRunning());
        stale->Cancel();
    }
    for (const TaskHandle& h : later) EXPECT_TRUE(h.IsRunning());
    d.RunFor(0.2);
    EXPECT_EQ(log, (std::vector<std::string>{"first", "stopped", "a", "b", "c"}));
    EXPECT_EQ(e.Tasks().RunningCount(), 0u);
}

TEST_F(Timing, ExceptionsInTasksAndCallbacksAreLoggedNotThrown) {
    LogCapture logs;
    Node* n = e.CreateNode("N");
    e.Tasks().After(n, 0.1, [] { throw std::runtime_error("boom"); });
    e.Tweens().LocalMove(n, {1, 0, 0}, 0.1)->OnComplete([] { throw std::runtime_error("bang"); });
    // Task and tween both fall due at 0.1. Finding both messages shows that one exception neither
    // escapes the step nor keeps the other callback from running.
    EXPECT_NO_THROW(d.RunFor(0.2));
    EXPECT_TRUE(logs.ContainsError("boom"));
    EXPECT_TRUE(logs.ContainsError("bang"));
}

}  // namespace
}  // namespace ludo
