// The program's start as a player meets it: the start screen in the stored language, the board on
// the stack, Escape asking before leaving, the language switch, and pause and resume reaching the
// client host.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "foundation/host/BaseModule.h"
#include "foundation/log/Log.h"
#include "game/Ludo.h"
#include "game/LudoRes.h"
#include "game/Piece.h"
#include "game/PlayerUI.h"
#include "ui/support/ShellFixture.h"
#include "ui/audio/AudioManager.h"
#include "ui/audio/AudioPlayer.h"
#include "ui/dialogs/CommonTip.h"
#include "ui/localization/Localization.h"

namespace ludo {
namespace {

using StartUp = testing::ShellFixture;

// These are path endings, not full paths: the fixture's Visible accepts a node whose path ends in
// them right after a slash, so the parents above the dialog do not matter.
constexpr const char* kConfirmTitle = "CommonDialog/Frame/Title/Text";
constexpr const char* kConfirmText = "CommonDialog/Frame/Content";
constexpr const char* kConfirmButton = "CommonDialog/Frame/Buttons/BtnConfirm";
constexpr const char* kCancelButton = "CommonDialog/Frame/Buttons/BtnCancel";

// The same walk runs once per language: menu, board, question, confirm. Texts are compared as
// literals, so a wrong table entry and a label left in another language both fail.
TEST_F(StartUp, EscapeOverTheBoardAsksInTheLanguageAndConfirmingReturnsToTheMenu) {
    struct Case {
        const char* lang;
        const char* title;     // GAME_LUDO
        const char* computer;  // GAME_COMPUTER, the button and the board's mode badge
        const char* leave;     // UI_GAMEBOARD_1
        const char* sure;      // UI_GAMEBOARD_2
        const char* ok;        // UI_BETCOINDIALOG_3
    };
    const Case cases[] = {
        {"zh", "飞行棋", "人机对战", "退出游戏", "确定要退出本局游戏吗？", "确定"},
        {"zht", "飛行棋", "電腦對戰", "離開遊戲", "確定要離開這局遊戲嗎？", "確定"},
        {"en", "Ludo", "vs Computer", "Leave Game", "Are you sure you want to leave this game?", "OK"},
    };
    // The three passes share one fixture and one engine. Start loads the scene again for the next
    // language, over the menu the pass before returned to.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lang);
        Start(c.lang);
        EXPECT_EQ(TextAt("MainBoard/Title/Text"), c.title);
        EXPECT_EQ(TextAt("MainBoard/Modes/BtnAI/Text"), c.computer);

        ASSERT_TRUE(PlayComputer());
        ASSERT_NE(GameBoard::Ins, nullptr);
        EXPECT_FALSE(Shown("MainBoard"));
        EXPECT_EQ(TextAt("GameBoard/Mode/Label"), c.computer);
        // One group is the menu and one the board on top of it. Confirming must bring the count
        // back to 1.
        EXPECT_EQ(Groups(), 2u);

        d.PressBack();
        EXPECT_EQ(TextAt(kConfirmTitle), c.leave);
        EXPECT_EQ(TextAt(kConfirmText), c.sure);
        // The std::string on the right makes this a string join; two plain char pointers cannot be
        // added.
        EXPECT_EQ(TextAt(kConfirmButton + std::string("/Text")), c.ok);
        EXPECT_TRUE(Shown("GameBoard")) << "the board stays visible under the question";

        ASSERT_TRUE(Tap(kConfirmButton));
        // Tap runs its settling frame before the touch, so one more frame is given here before the
        // result is looked at.
        d.Step();
        EXPECT_TRUE(Shown("MainBoard/Modes/BtnAI"));
        EXPECT_FALSE(Shown("GameBoard"));
        EXPECT_EQ(GameBoard::Ins, nullptr);
        EXPECT_EQ(Groups(), 1u);
        // Confirming over the board ends the game only; the program must still be running.
        EXPECT_FALSE(d.GetEngine().ShouldQuit());
    }
}

TEST_F(StartUp, TheBackKeyWalksBackOneGroupAtATime) {
    Start();
    // The result of PlayLocal is dropped; the assertion on GameBoard::Ins stops the test if no
    // board opened.
    PlayLocal();
    ASSERT_NE(GameBoard::Ins, nullptr);
    EXPECT_EQ(Ludo::Info->Mode, GameMode::LocalPvp);
    d.PressBack();
    ASSERT_TRUE(Shown(kConfirmTitle));
    // A second Escape closes the question (the dialog has no back button of its own), not the board.
    d.PressBack();
    EXPECT_FALSE(Shown(kConfirmTitle));
    EXPECT_TRUE(Shown("GameBoard"));
    // Cancel keeps the game.
    d.PressBack();
    ASSERT_TRUE(Tap(kCancelButton));
    EXPECT_TRUE(Shown("GameBoard"));
    EXPECT_EQ(Groups(), 2u);
    // On the menu the back key leaves the program.
    d.PressBack();
    // This takes the board away and leaves the menu as the only group, which is what lets the next
    // back key quit.
    Tap(kConfirmButton);
    d.Step();
    EXPECT_FALSE(d.GetEngine().ShouldQuit());
    d.PressBack();
    EXPECT_TRUE(d.GetEngine().ShouldQuit());
}

TEST_F(StartUp, TheLanguageSwitchStoresTheNextLanguageAndRestartsInIt) {
    Start("en");
    // The capture begins after the first Start, so the start-up line of the first host is not in
    // it and the count below sees the restart alone.
    LogCapture log;
    // Until the settings screen exists its button switches the language.
    ASSERT_TRUE(Tap("MainBoard/Entries/BtnSetting"));
    // The restart needs frames to run, so the engine goes on before the stored value and the new
    // screen are read.
    d.RunFor(1.0);
    EXPECT_EQ(PlayerPrefsAES::GetString("lang", ""), "zh");
    EXPECT_EQ(Localization::Language(), LanguageEnum::zh);
    // A new host started once more.
    EXPECT_EQ(std::count_if(log.Lines().begin(), log.Lines().end(), [](const LogCapture::Line& l) { return l.text == "客户端开始初始化"; }), 1);
    EXPECT_TRUE(Client::IsInited());
    EXPECT_EQ(TextAt("MainBoard/Title/Text"), "飞行棋");
    EXPECT_EQ(TextAt("MainBoard/Modes/BtnAI/Text"), "人机对战");
    EXPECT_EQ(Groups(), 1u);
}

TEST_F(StartUp, ABackButtonClosesTheTopGroupWhenTappedAndOnTheBackKey) {
    Start();
    // One small screen serves both ways of closing: its single node is a button and carries the
    // back behaviour, so the key and a tap lead to the same place.
    UITemplatePtr t = MakeUITemplate("UI/WithBack", R"({"name": "WithBack", "children": [{"name": "Close", "size": [200, 200],
        "components": [{"type": "Image"}, {"type": "Button"}, {"type": "MenuBackBtn", "destroy": false}]}]})");
    ModMenu::Ins->Overlay({t});
    ASSERT_EQ(Groups(), 2u);
    d.PressBack();
    EXPECT_EQ(Groups(), 1u);
    // Its "destroy": false keeps the instance for the next opening.
    EXPECT_EQ(ModMenu::Ins->ListOf(t)->Despawned().size(), 1u);
    ModMenu::Ins->Overlay({t});
    ASSERT_TRUE(Tap("WithBack/Close"));
    EXPECT_EQ(Groups(), 1u);
    EXPECT_FALSE(d.GetEngine().ShouldQuit());
}

// Counts what the host forwards to its modules.
class PauseProbe : public BaseModule {
public:
    // The client makes the probe through a factory, so the test cannot hand it a list directly.
    // This static pointer is the link; null means nobody listens.
    static inline std::vector<bool>* heard = nullptr;
    // Calls back at once, because the probe has nothing to load.
    void Init(Callback cb) override { cb(); }
    void OnApplicationPause(bool pause) override {
        if (heard) heard->push_back(pause);
    }
};

TEST_F(StartUp, PauseAndResumeOfTheWindowReachTheClient) {
    std::vector<bool> heard;
    PauseProbe::heard = &heard;
    // The factory has to be in place before Start, since the client is started there. The
    // fixture's destructor resets the factories for the next test.
    Client::SetModuleFactory(ModuleSlot::Analytcs, [] { return std::make_unique<PauseProbe>(); });
    Start();
    ASSERT_TRUE(Client::IsInited());
    d.LoseFocus();
    d.GainFocus();
    // Comparing the whole list checks the order, pause then resume, and that neither arrives
    // twice.
    EXPECT_EQ(heard, (std::vector<bool>{true, false}));
    // The vector ends with this body, while the fixture destroys the client later, so the probe
    // must let go of it here.
    PauseProbe::heard = nullptr;
}

TEST_F(StartUp, AGameAskedForOnTheCommandLineOpensOnceOverTheFirstScreen) {
    // Set before Start, so that the action is there when the first screen opens. The fixture
    // clears it afterwards.
    ModMenu::SetStartAction([] { StartScreen::StartLocalGame(); });
    Start();
    ASSERT_NE(GameBoard::Ins, nullptr);
    EXPECT_EQ(Ludo::Info->Mode, GameMode::LocalPvp);
    EXPECT_EQ(Groups(), 2u);
    // A restart of the client shows the menu only.
    Client::Ins->RestartGame();
    d.Step(3);
    EXPECT_EQ(GameBoard::Ins, nullptr);
    EXPECT_TRUE(Shown("MainBoard"));
}

TEST_F(StartUp, ABoardTakenBackFromThePoolStartsAFreshGame) {
    Start();
    StartScreen::StartComputerGame();
    // The node's address is kept to prove below that the second game gets the same board back and
    // not a new one.
    Node* board = GameBoard::Ins->GetNode();
    // Four pieces a player: two players give 8 here, four give 16 in the second game.
    ASSERT_EQ(Ludo::Ins()->AllPieces.size(), 8u);
    ModMenu::Ins->Back(false);
    d.Step();
    StartScreen::Options().aiPlayers = 4;
    StartScreen::StartComputerGame();
    // The options outlive this game, so the value is put back to 2 for whoever starts one next.
    StartScreen::Options().aiPlayers = 2;
    d.Step();
    ASSERT_NE(GameBoard::Ins, nullptr);
    EXPECT_EQ(GameBoard::Ins->GetNode(), board);
    EXPECT_EQ(Ludo::Ins()->AllPieces.size(), 16u);
    std::vector<Piece*> pieces;
    // Counts the nodes under the board as well as the game's own list: 8 pieces left from the
    // first game would make 24 here.
    board->GetComponentsInChildren<Piece>(pieces);
    EXPECT_EQ(pieces.size(), 16u) << "the last game's pieces are gone";
}

TEST_F(StartUp, TheGamesOwnNoticesComeFromTheTables) {
    Start("zht");
    PlayComputer();
    ASSERT_NE(Ludo::Ins(), nullptr);
    // The player-left notice, through the services the game calls.
    GameServices& s = GameServices::Current();
    s.ShowTip(s.Localize("PLAYER_LEAVE", "Ann"));
    EXPECT_EQ(TextAt("CommonTip/Content"), "Ann 離開了遊戲");
    // A quick phrase in a player's bubble.
    PlayerUI* panel = Ludo::Ins()->Res->PlayerUIs[0];
    ASSERT_NE(panel, nullptr);
    panel->ShowFastChat(1, 3);
    ASSERT_NE(panel->txtWord, nullptr);
    EXPECT_EQ(panel->txtWord->GetText(), "手氣真好！");
}

TEST_F(StartUp, ButtonsClickAndTheGamesEffectsPlayOnTheEffectsPlayerAtItsVolume) {
    Start();
    AudioManager* audio = AudioManager::Ins();
    ASSERT_NE(audio, nullptr);
    audio->SfxPlayer->SetVol(0.5f);
    // Counts over the whole list of played clips, so the expected number of clicks rises through
    // the test: 1, 2, 3.
    auto count = [&](const std::string& path) {
        const auto& played = d.Backend().PlayedClips();
        return std::count_if(played.begin(), played.end(), [&](const auto& p) { return p.path == path; });
    };
    // Searches from the end for the latest play of a clip. A clip that was never played gives -1,
    // which no expected volume here equals.
    auto last = [&](const std::string& path) {
        const auto& played = d.Backend().PlayedClips();
        auto it = std::find_if(played.rbegin(), played.rend(), [&](const auto& p) { return p.path == path; });
        return it == played.rend() ? -1.0f : it->volume;
    };

    ASSERT_TRUE(Tap("MainBoard/Modes/BtnAI"));
    EXPECT_EQ(count("Audio/click"), 1);
    EXPECT_FLOAT_EQ(last("Audio/click"), 0.5f);
    ASSERT_TRUE(Tap("ComputerEnterDialog/Frame/BtnStart"));
    EXPECT_EQ(count("Audio/click"), 2) << "the set-up dialog's buttons click too";
    ASSERT_NE(Ludo::Ins(), nullptr);
    Ludo::Ins()->PlaySfx("Audio/sfx_fly");
    EXPECT_EQ(count("Audio/sfx_fly"), 1);
    EXPECT_FLOAT_EQ(last("Audio/sfx_fly"), 0.5f) << "the game's effects are the effects player's";

    d.PressBack();
    ASSERT_TRUE(Tap(kCancelButton));
    EXPECT_EQ(count("Audio/click"), 3) << "the message box's buttons click too";

    // The sound switch off: neither clicks nor the game's effects start; music goes on.
    audio->SfxPlayer->SetVol(0);
    // The size of the whole list is compared, so a sound of any name started while the volume is 0
    // is noticed.
    size_t before = d.Backend().PlayedClips().size();
    d.PressBack();
    ASSERT_TRUE(Tap(kCancelButton));
    Ludo::Ins()->PlaySfx("Audio/sfx_dice_roll");
    EXPECT_EQ(d.Backend().PlayedClips().size(), before);
    EXPECT_GT(audio->MusicPlayer->Vol(), 0.0f);
}

}  // namespace
}  // namespace ludo
