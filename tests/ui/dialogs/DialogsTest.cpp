// The common dialogs and notices on the packaged templates: message boxes, the toast and the wait
// indicator on the test clock, the input dialog and the fades.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/ui/Image.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Text.h"
#include "foundation/json/JToken.h"
#include "ui/dialogs/Black.h"
#include "ui/dialogs/CommonDialog.h"
#include "ui/dialogs/CommonTip.h"
#include "ui/dialogs/InputDialog.h"
#include "ui/dialogs/WaitTip.h"
#include "ui/support/ShellFixture.h"

namespace ludo {
namespace {

// Opens each common dialog or notice over the running shell and checks what the player sees, what
// takes taps and which callbacks run. Message and input dialogs are followed through the group
// count, which is 1 for the menu alone and grows with whatever is stacked on it. The toast, the
// wait indicator and the fades are timed notices, so their tests advance the driver's clock and
// read the resulting opacity. Callbacks mostly append to a local list, so one comparison proves
// both which ran and in what order.
constexpr const char* kTitle = "CommonDialog/Frame/Title/Text";
constexpr const char* kContent = "CommonDialog/Frame/Content";
constexpr const char* kConfirm = "CommonDialog/Frame/Buttons/BtnConfirm";
constexpr const char* kCancel = "CommonDialog/Frame/Buttons/BtnCancel";

class Dialogs : public testing::ShellFixture {
public:
    // The shell starts before each test body, so every test begins on the menu with exactly one
    // group open.
    Dialogs() { Start("en"); }
    // The opacity the player sees of a notice: its own group's times every group above it.
    static float Opacity(Node* n) {
        // Alphas multiply up the parent chain: a notice at 0.5 inside a group at 0.5 gives 0.25.
        // Nodes without a CanvasGroup leave the product alone.
        float a = 1;
        for (; n; n = n->Parent())
            if (auto* g = n->GetComponent<CanvasGroup>()) a *= g->alpha;
        return a;
    }
    float ToastOpacity() const {
        CommonTip* t = CommonTip::Instance();
        // No instance and an inactive node both count as opacity 0, because a hidden toast may
        // still hold an alpha from its last fade.
        return t && t->GetNode()->ActiveInHierarchy() ? Opacity(t->GetNode()) : 0;
    }
    float WaitOpacity() const {
        Node* n = Visible("WaitTip/Visible");
        return n ? Opacity(n) : 0;
    }
    // Whether a tap on the menu's first mode button still reaches it.
    bool StartButtonTakesTaps() {
        // The menu has to be on screen, as the point tested is the centre of its button.
        Node* button = Visible("MainBoard/Modes/BtnAI");
        Node* hit = d.GetEngine().HitTest(CentreOnScreen(button));
        // The topmost node at that point may be something inside the button, such as its label, so
        // descendants count as a hit. Anything laid over the menu gives another node and the
        // answer is false.
        return hit && hit->IsChildOf(button);
    }
};

TEST_F(Dialogs, MessageBoxesShowTheirTitleAndOneButtonPerCaption) {
    // In confirm, cancel and content, as in title, nullptr means the part must be hidden. Rows
    // that leave content out expect "Saved".
    struct Case {
        const char* name;
        std::function<void()> open;
        const char* title;  // nullptr: hidden
        const char* confirm;
        const char* cancel;
        const char* content = "Saved";
    };
    // The type of the third argument picks the Alert overload: a UIAction makes the strings
    // content and caption, while a string makes them title, content and caption. So "Shop",
    // "Saved", "Fine" shows the title "Shop", but "Saved", "Great" keeps the default title
    // "Notice".
    const Case cases[] = {
        {"alert", [] { CommonDialog::Alert("Saved"); }, "Notice", "OK", nullptr},
        {"alert with a caption", [] { CommonDialog::Alert("Saved", "Great", UIAction()); }, "Notice", "Great", nullptr},
        {"alert with a title", [] { CommonDialog::Alert("Shop", "Saved", "Fine"); }, "Shop", "Fine", nullptr},
        {"confirm", [] { CommonDialog::Confirm("Quit", "Sure?", nullptr, nullptr); }, "Quit", "OK", "Cancel", "Sure?"},
        {"confirm with captions", [] { CommonDialog::Confirm("Quit", "Sure?", "Yes", "No", nullptr, nullptr); }, "Quit", "Yes", "No", "Sure?"},
        {"no captions, no title", [] { CommonDialog::Show("", "Wait", "", "", nullptr, nullptr); }, nullptr, nullptr, nullptr, "Wait"},
        {"no content", [] { CommonDialog::Show("Quit", "", "OK", "", nullptr, nullptr); }, "Quit", "OK", nullptr, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.open();
        // The menu plus the box. This holds straight after opening, before any frame has run.
        EXPECT_EQ(Groups(), 2u);
        EXPECT_TRUE(Shown("AlphaBGBlock"));
        EXPECT_EQ(Shown(kTitle), c.title != nullptr);
        if (c.title) {
            EXPECT_EQ(TextAt(kTitle), c.title);
        }
        EXPECT_EQ(Shown(kContent), c.content != nullptr);
        if (c.content) {
            EXPECT_EQ(TextAt(kContent), c.content);
        }
        EXPECT_EQ(Shown(kConfirm), c.confirm != nullptr);
        if (c.confirm) {
            EXPECT_EQ(TextAt(kConfirm + std::string("/Text")), c.confirm);
        }
        EXPECT_EQ(Shown(kCancel), c.cancel != nullptr);
        if (c.cancel) {
            EXPECT_EQ(TextAt(kCancel + std::string("/Text")), c.cancel);
        }
        // Every box, even one without buttons, is left with the back key.
        d.PressBack();
        // The group is gone as soon as the key is handled; the step after it lets a frame pass
        // before the next case opens its box.
        EXPECT_EQ(Groups(), 1u);
        d.Step();
    }
}

TEST_F(Dialogs, AButtonClosesTheBoxFirstThenRunsItsAction) {
    std::vector<std::string> ran;
    // The group count is taken inside the callback, which is the only moment that shows the order:
    // 1 means the box had already gone, 2 would mean the action ran first.
    CommonDialog::Confirm("Quit", "Sure?", [&] { ran.push_back("yes with " + std::to_string(Groups()) + " groups"); },
                          [&] { ran.push_back("no"); });
    ASSERT_TRUE(Tap(kConfirm));
    EXPECT_EQ(ran, (std::vector<std::string>{"yes with 1 groups"}));
    d.Step();
    CommonDialog::Confirm("Quit", "Sure?", [&] { ran.push_back("yes"); }, [&] { ran.push_back("no"); });
    ASSERT_TRUE(Tap(kCancel));
    EXPECT_EQ(ran.back(), "no");
    // One entry per box: the button not tapped must not run its action as well.
    EXPECT_EQ(ran.size(), 2u);
    // A reused box carries no listener of the last one.
    d.Step();
    CommonDialog::Alert("Again");
    ASSERT_TRUE(Tap(kConfirm));
    EXPECT_EQ(ran.size(), 2u);
}

TEST_F(Dialogs, TheBackdropTakesTapsMeantForTheScreenBelow) {
    EXPECT_TRUE(StartButtonTakesTaps());
    CommonDialog::Alert("Saved");
    d.Step();
    EXPECT_FALSE(StartButtonTakesTaps());
    // The result of the tap is not checked, since what matters is that the menu button did not
    // react and open its dialog.
    Tap("MainBoard/Modes/BtnAI");
    EXPECT_FALSE(Shown("ComputerEnterDialog"));
}

TEST_F(Dialogs, ToastFadesInHoldsAndFadesOut) {
    CommonTip::Show("Saved");
    EXPECT_EQ(TextAt("CommonTip/Content"), "Saved");
    struct Point {
        double at;
        float opacity;
    };
    // 0.2 s in, 1.2 s held, 0.6 s out: gone after 2.0 s.
    const Point points[] = {{0.1, 0.5f}, {0.2, 1}, {1.0, 1}, {1.4, 1}, {1.7, 0.5f}, {1.99, 0.0167f}};
    double now = 0;
    for (const Point& p : points) {
        // RunFor takes a duration while the points are absolute times, hence the difference. The
        // fade out starts at 1.4, so 1.7 is 0.3 of 0.6 s in, giving 0.5, and 1.99 leaves 0.01 of
        // 0.6 s, giving 0.0167.
        d.RunFor(p.at - now);
        now = p.at;
        EXPECT_NEAR(ToastOpacity(), p.opacity, 0.01) << "at " << p.at;
    }
    d.RunFor(0.02);
    EXPECT_FALSE(CommonTip::Instance()->GetNode()->ActiveSelf());
    // Toasts do not take taps.
    EXPECT_TRUE(StartButtonTakesTaps());
}

TEST_F(Dialogs, ANewToastReplacesTheOldOneAtOnceAndRestartsTheTiming) {
    CommonTip::Show("first");
    d.RunFor(1.0);
    CommonTip::Show("second");
    EXPECT_EQ(TextAt("CommonTip/Content"), "second");
    // No frame has run since the second Show, so the new toast stands at the very start of its own
    // fade in.
    EXPECT_NEAR(ToastOpacity(), 0, 0.01);
    // This is 2.1 s after the first toast, which would have ended at 2.0, but only 1.1 s into the
    // second, which is still held. Another 0.91 s brings the second to 2.01 s, just past its end.
    d.RunFor(1.1);  // past the end of the first toast
    EXPECT_TRUE(CommonTip::Instance()->GetNode()->ActiveSelf());
    EXPECT_NEAR(ToastOpacity(), 1, 0.01);
    d.RunFor(0.91);
    EXPECT_FALSE(CommonTip::Instance()->GetNode()->ActiveSelf());
    // One toast instance, however many were shown.
    CommonTip* tip = CommonTip::Instance();
    CommonTip::Show("third");
    EXPECT_EQ(CommonTip::Instance(), tip);
}

TEST_F(Dialogs, TheWaitIndicatorBlocksAtOnceAndAppearsAfterASecond) {
    WaitTip::Show();
    EXPECT_TRUE(WaitTip::IsShowing());
    // Taps are blocked from the first moment, although nothing is visible until a second has
    // passed.
    EXPECT_FALSE(StartButtonTakesTaps());
    d.RunFor(0.99);
    EXPECT_EQ(WaitOpacity(), 0);
    // The clock is now at 1.05 s. Half opacity here and full opacity at 1.10 s put the fade in at
    // 0.1 s, beginning at 1.0 s.
    d.RunFor(0.06);
    EXPECT_NEAR(WaitOpacity(), 0.5, 0.01);
    d.RunFor(0.05);
    EXPECT_NEAR(WaitOpacity(), 1, 0.01);
    // The back key waits too.
    CommonDialog::Alert("under the wait");
    d.PressBack();
    // Still the menu and the alert: the key was swallowed. The same key closes the alert once the
    // wait is hidden.
    EXPECT_EQ(Groups(), 2u);
    WaitTip::Hide();
    EXPECT_FALSE(WaitTip::IsShowing());
    EXPECT_EQ(WaitOpacity(), 0);
    d.PressBack();
    EXPECT_EQ(Groups(), 1u);
    d.Step();
    EXPECT_TRUE(StartButtonTakesTaps());
}

TEST_F(Dialogs, AShortWaitNeverShowsTheIndicatorAndOneHideEndsEveryShow) {
    WaitTip::Show();
    d.RunFor(0.5);
    WaitTip::Show();
    d.RunFor(0.5);
    // Shows are not counted: a single Hide ends both, exactly when the first one's second is up.
    WaitTip::Hide();
    float most = 0;
    for (int i = 0; i < 120; ++i) {
        d.Step();
        // Keeping the highest value over all the frames catches an indicator that flashes up for
        // just one of them.
        most = std::max(most, WaitOpacity());
    }
    EXPECT_EQ(most, 0);
    EXPECT_FALSE(WaitTip::IsShowing());
    EXPECT_TRUE(StartButtonTakesTaps());
}

// Records what the dialogs send to the game server.
class SentRequests : public GameServices {
public:
    // Each entry is the action name, followed by " blocking" and " retried" when those flags are
    // set. A bare name therefore also proves that the request neither blocks nor retries.
    std::vector<std::string> actions;
    void Req(std::string_view action, JObjectPtr, bool block, RespFn, bool allowRetry) override {
        actions.push_back(std::string(action) + (block ? " blocking" : "") + (allowRetry ? " retried" : ""));
    }
};

constexpr const char* kField = "InputDialog/Backgound/Content/InputField";

TEST_F(Dialogs, TheEditableInputDialogHandsOverTheTextAndStaysOpen) {
    std::vector<std::string> got;
    // The empty strings leave the lines above and below the field hidden, and the third argument
    // becomes the placeholder.
    InputDialog::ShowInput("Join", "", "Room number", "", "", "Join", [&](const std::string& t) { got.push_back(t); });
    ASSERT_NE(InputDialog::Ins, nullptr);
    EXPECT_EQ(TextAt(kField + std::string("/Placeholder")), "Room number");
    EXPECT_FALSE(Shown("InputDialog/Backgound/Content/TopTxt"));
    EXPECT_FALSE(Shown("InputDialog/Backgound/Content/BottomTxt"));
    EXPECT_FALSE(Shown("InputDialog/Backgound/BtnShare"));
    ASSERT_TRUE(Tap(kField));
    d.TypeText("1234");
    ASSERT_TRUE(Tap("InputDialog/Backgound/BtnOk"));
    EXPECT_EQ(got, (std::vector<std::string>{"1234"}));
    // The OK button passes the text on without closing, so the caller decides when the dialog
    // goes.
    EXPECT_EQ(Groups(), 2u);
    // Closing an editable dialog only closes it.
    SentRequests sent;
    // The recorder goes in just before closing, so an empty list shows that closing itself sends
    // nothing.
    GameServices::Set(&sent);
    ASSERT_TRUE(Tap("InputDialog/Backgound/BtnClose"));
    EXPECT_EQ(Groups(), 1u);
    EXPECT_TRUE(sent.actions.empty());
    EXPECT_EQ(InputDialog::Ins, nullptr);
}

TEST_F(Dialogs, TheRoomNumberDisplayIsReadOnlyAndClosingItLeavesTheRoom) {
    SentRequests sent;
    int clicks = 0;
    PlayComputer();  // something between the menu and the dialog
    ASSERT_EQ(Groups(), 2u);
    GameServices::Set(&sent);
    InputDialog::Show("Room", "834211", "Share the number", "", "Start", [&] { ++clicks; });
    InputDialog* dlg = InputDialog::Ins;
    ASSERT_NE(dlg, nullptr);
    EXPECT_TRUE(dlg->inputField->readOnly);
    EXPECT_EQ(dlg->inputField->GetText(), "834211");
    EXPECT_EQ(TextAt("InputDialog/Backgound/Content/TopTxt"), "Share the number");
    // The template's own placeholder when no tip is given.
    EXPECT_EQ(dlg->txtPlaceholder->GetText(), "Enter room number");
    // Updates from the table while it waits.
    dlg->SetButtonEnable(false);
    // Both the image and its caption must turn grey; the look is all that changes, as the later
    // tap shows.
    EXPECT_TRUE(dlg->imgBtn->grey);
    EXPECT_TRUE(dlg->txtButton->grey);
    dlg->SetBottomContent("1 player joined");
    EXPECT_EQ(TextAt("InputDialog/Backgound/Content/BottomTxt"), "1 player joined");
    int shared = 0;
    dlg->AddShare([&] { ++shared; });
    ASSERT_TRUE(Tap("InputDialog/Backgound/BtnShare"));
    EXPECT_EQ(shared, 1);
    // A grey button still takes the click.
    ASSERT_TRUE(Tap("InputDialog/Backgound/BtnOk"));
    EXPECT_EQ(clicks, 1);
    ASSERT_TRUE(Tap("InputDialog/Backgound/BtnClose"));
    // The expected string has no suffix, so the leave request is sent without blocking and without
    // retry.
    EXPECT_EQ(sent.actions, (std::vector<std::string>{"Desk.Leave"}));
    // Three groups were open: menu, computer game and dialog. Closing drops to 1, so it goes back
    // to the menu and not merely to the screen underneath.
    EXPECT_EQ(Groups(), 1u);
    d.Step();
    EXPECT_TRUE(Shown("MainBoard"));
}

TEST_F(Dialogs, AReusedInputDialogStartsFromItsNewArguments) {
    // Leaves every kind of trace on the dialog: read-only text, a grey button and a share action.
    // The second opening must show none of them.
    InputDialog::Show("Room", "1", "", "", "Start", nullptr);
    InputDialog::Ins->SetButtonEnable(false);
    InputDialog::Ins->AddShare(nullptr);
    ModMenu::Ins->Back(false);
    InputDialog::ShowInput("Join", "", "", "", "", "Join", [](const std::string&) {});
    InputDialog* dlg = InputDialog::Ins;
    ASSERT_NE(dlg, nullptr);
    EXPECT_FALSE(dlg->inputField->readOnly);
    EXPECT_FALSE(dlg->imgBtn->grey);
    EXPECT_FALSE(Shown("InputDialog/Backgound/BtnShare"));
    EXPECT_EQ(dlg->inputField->GetText(), "");
}

TEST_F(Dialogs, FadeOutInCoversTheScreenThenClearsIt) {
    std::vector<std::string> steps;
    // The 0.5 s is the length of each half, so the whole run takes 1.0 s, with the first callback
    // at the turning point.
    Black::FadeOutIn(0.5, [&] { steps.push_back("covered"); }, [&] { steps.push_back("clear"); });
    EXPECT_TRUE(Black::IsFading());
    EXPECT_FALSE(StartButtonTakesTaps());
    d.RunFor(0.49);
    EXPECT_TRUE(steps.empty());
    d.RunFor(0.02);
    EXPECT_EQ(steps, (std::vector<std::string>{"covered"}));
    // At 0.51 s the cover is 0.01 s into its 0.5 s way back, so its opacity is 1 - 0.02 = 0.98.
    EXPECT_NEAR(Opacity(Visible("Black/Cover")), 0.98, 0.03);
    d.RunFor(0.5);
    EXPECT_EQ(steps, (std::vector<std::string>{"covered", "clear"}));
    EXPECT_FALSE(Black::IsFading());
    EXPECT_TRUE(StartButtonTakesTaps());
    // FadeIn starts opaque.
    Black::FadeIn(0.5, [&] { steps.push_back("in"); });
    // Read before any frame runs, so the screen below cannot show through for a moment at the
    // start.
    EXPECT_NEAR(Opacity(Visible("Black/Cover")), 1, 0.01);
    d.RunFor(0.51);
    EXPECT_EQ(steps.back(), "in");
}

}  // namespace
}  // namespace ludo
