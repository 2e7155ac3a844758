#pragma once
// The program's first scene on the headless engine: the main menu, the client host with the
// tutorial and player modules, and a settings folder of the test's own.
#include <gtest/gtest.h>

#include "engine/Engine.h"
#include "engine/Node.h"
#include "engine/headless/HeadlessDriver.h"
#include "foundation/core/TempDir.h"
#include "economy/player/PlayerModule.h"
#include "foundation/host/Client.h"
#include "foundation/log/Log.h"
#include "foundation/prefs/PlayerPrefs.h"
#include "game/GameServices.h"
#include "game/Ludo.h"
#include "ui/guide/GuideModule.h"
#include "ui/start/GameBoard.h"
#include "ui/start/ModMenu.h"
#include "ui/menu/MainBoard.h"
#include "ui/start/StartScreen.h"
#include "ui/start/UiBehaviours.h"

namespace ludo::testing {

class FirstStartFixture : public ::testing::Test {
protected:
    TempDir dir;
    LogCapture log;
    HeadlessDriver driver;

    FirstStartFixture() {
        PlayerPrefs::SetDataDir(dir / "data");
        RegisterUiBehaviours();
        GuideModule::Register();
        Client::SetModuleFactory(ModuleSlot::Player, [] { return std::make_unique<PlayerModule>(); });
    }
    ~FirstStartFixture() override {
        Node& root = driver.GetEngine().Root();
        for (size_t i = 0; i < root.ChildCount(); ++i) root.Child(i)->Destroy();
        driver.Step();
        if (Client::Ins) Client::Ins->Destroy();
        Client::ReleaseDestroyed();
        Client::ResetModuleFactories();
        GameServices::Set(nullptr);
        Ludo::Info = nullptr;
        PlayerPrefs::SetDataDir("");
        MainBoard::Group.reset();
        StartScreen::Group.reset();
        GameBoard::Group.reset();
    }

    // Loads the start scene and runs until its first screen is up.
    void Start() {
        driver.GetEngine().LoadScene("Menu");
        ASSERT_TRUE(driver.RunUntil([] { return MainBoard::Ins != nullptr; }, 2)) << log.All();
        driver.Step();
    }
    // As the program's next start: the scene again, a new host.
    void Restart() {
        Client::Ins->RestartGame();
        driver.Step(3);
        ASSERT_TRUE(driver.RunUntil([] { return MainBoard::Ins != nullptr; }, 2)) << log.All();
        driver.Step();
    }

    GuideModule& Guide() {
        GuideModule* g = GuideModule::Ins();
        if (!g) throw std::runtime_error("no tutorial module");
        return *g;
    }
    // The screen of type T in the top group of the stack, or nullptr.
    template <class T>
    T* Top() {
        UIGroupPtr g = ModMenu::Ins->TopGroup();
        if (!g) return nullptr;
        for (auto& item : g->Items)
            if (Node* n = item.Instance.Get())
                if (T* t = n->GetComponent<T>()) return t;
        return nullptr;
    }
    void TapNode(Node* n) { driver.TapAt(driver.GetEngine().WorldToScreen(n->Position().XY())); }
};

}  // namespace ludo::testing
