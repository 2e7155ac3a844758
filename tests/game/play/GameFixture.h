#pragma once
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/Node.h"
#include "engine/headless/HeadlessDriver.h"
#include "foundation/log/Log.h"
#include "game/Board.h"
#include "game/GameInfo.h"
#include "game/GameServices.h"
#include "game/Ludo.h"
#include "game/LudoPlayer.h"
#include "game/LudoRes.h"
#include "game/Piece.h"
#include "game/PlayerUI.h"
#include "game/ScreenBuilder.h"

namespace ludo::testing {

// Stands in for the rest of the program and records what the game asks of it.
class RecordingServices : public GameServices {
public:
    struct Request {
        std::string action;
        std::string param;  // compact JSON
        bool block;
        bool allowRetry;
        RespFn onDone;
    };
    std::vector<Request> requests;
    std::vector<std::string> sounds;
    std::vector<int> gameOvers;
    std::vector<std::string> tips;
    std::vector<std::pair<int, int>> vibrations;
    int64_t diamond = 0;
    int64_t coinAdded = 0;
    bool login = true;
    bool vibrationSetting = true;
    bool settingChat = true;
    bool guiding = false;
    int guideStep = -1;
    int cheatRefreshes = 0, diamondRefreshes = 0, chatResets = 0;

    bool IsLogin() override { return login; }
    void Req(std::string_view action, JObjectPtr param, bool block, RespFn onDone, bool allowRetry) override {
        requests.push_back({std::string(action), param ? param->ToString() : "", block, allowRetry, std::move(onDone)});
    }
    int64_t Diamond() override { return diamond; }
    void SetDiamond(int64_t v) override { diamond = v; }
    void AddCoin(int64_t d) override { coinAdded += d; }
    void Vibrator(int ms, int strength) override { vibrations.emplace_back(ms, strength); }
    bool GetSettingBool(std::string_view key, bool def) override {
        if (key == "SettingChat") return settingChat;
        return key == "SettingVibration" ? vibrationSetting : def;
    }
    bool IsGuiding() override { return guiding; }
    int GuideStep() override { return guideStep; }
    void ShowGameOver(int winIndex) override { gameOvers.push_back(winIndex); }
    void ResetChat() override { ++chatResets; }
    void ShowTip(const std::string& text) override { tips.push_back(text); }
    void RefreshCheat() override { ++cheatRefreshes; }
    void RefreshDiamond() override { ++diamondRefreshes; }
    std::string Localize(std::string_view key, std::string_view arg0) override {
        return std::string(key) + "(" + std::string(arg0) + ")";
    }
    bool PlaySfx(std::string_view clip) override {
        sounds.emplace_back(clip);
        return true;
    }
    int Count(std::string_view clip) const {
        int n = 0;
        for (auto& s : sounds) n += s == clip;
        return n;
    }
};

// A game screen on the headless engine with manual time.
class GameFixture : public ::testing::Test {
protected:
    HeadlessDriver driver;
    RecordingServices services;
    LogCapture log;
    Ludo* ludo = nullptr;

    GameFixture() { GameServices::Set(&services); }
    ~GameFixture() override {
        if (ludo) ludo->GetNode()->Destroy();
        driver.Step();
        GameServices::Set(nullptr);
        Ludo::Info = nullptr;
    }

    // Opens the screen for `info`; offline games start at once.
    void Open(GameInfoPtr info) {
        Ludo::Info = std::move(info);
        Result<Ludo*> opened = ScreenBuilder::OpenGameScreen(driver.GetEngine());
        ASSERT_TRUE(opened) << opened.Error();
        ludo = *opened;
        driver.Step();
    }

    LudoPlayer& Player(int i) { return *ludo->Players.at(static_cast<size_t>(i)); }
    Piece& PieceOf(int player, int k) { return *Player(player).MyPieces().at(static_cast<size_t>(k)); }
    PlayerUI& Panel(int i) { return *ludo->Res->PlayerUIs.at(static_cast<size_t>(i)); }

    // The board position a piece on `step` of `player`'s track stands at.
    Vector3 CellPos(int player, int step) {
        int sq = Board::GetPlayerPoint(Defines::RoadsSq[static_cast<size_t>(step)], Player(player).MyPosIndex);
        Vector2 p = ludo->LudoBoard->Sq2LocPos(sq);
        return {p.x, p.y + 20, 0};
    }

    // Taps the piece where it is drawn.
    void TapPiece(Piece& p) {
        driver.TapAt(driver.GetEngine().WorldToScreen(p.GetNode()->Position().XY()));
    }
};

// A whole game between four computer players on a driver of its own (the same seed every time),
// for tests that play the same game twice and compare.
struct RobotGame {
    HeadlessDriver driver{1080, 1920, 5};
    RecordingServices services;
    Ludo* ludo = nullptr;
    int winner = -1;

    RobotGame() {
        GameServices::Set(&services);
        auto info = GameInfo::LoadAI(4, 0);
        for (auto& p : info->Players) p->IsRobot = true;
        Ludo::Info = info;
        ludo = ScreenBuilder::OpenGameScreen(driver.GetEngine()).Value();
        ludo->EvtGameOver.Add([this](int w) { winner = w; });
    }
    ~RobotGame() {
        ludo->GetNode()->Destroy();
        driver.Step();
        GameServices::Set(nullptr);
        Ludo::Info = nullptr;
    }
    // Frames of `frame` seconds, each after `beforeFrame`, until the game is won.
    template <class BeforeFrame>
    void Play(double frame, BeforeFrame&& beforeFrame) {
        for (int i = 0; i < 200000 && winner < 0; ++i) {
            beforeFrame();
            driver.StepSeconds(frame);
        }
    }
    void Play(double frame) {
        Play(frame, [] {});
    }
};

inline bool Near(Vector3 a, Vector3 b, float eps = 0.01f) {
    return std::abs(a.x - b.x) < eps && std::abs(a.y - b.y) < eps;
}

}  // namespace ludo::testing

namespace ludo::testing {

// Tables the robots roll from in tests.
inline constexpr std::array<int, 1> kSix = {6};
inline constexpr std::array<int, 1> kThree = {3};

// The content (drawn part) of a piece: its scale and offset inside the stack.
inline float ContentScale(Piece& p) { return p.tranConent->LocalScale().x; }
inline Vector3 ContentOffset(Piece& p) { return p.tranConent->LocalPosition(); }

}  // namespace ludo::testing
