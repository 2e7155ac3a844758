#pragma once
// The packaged start scene "Menu" on the headless engine: the real start-up (language, tables, the
// client host, the first screen) with the settings store in a fresh folder.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "engine/ui/Text.h"
#include "engine/headless/HeadlessDriver.h"
#include "foundation/core/TempDir.h"
#include "foundation/host/Client.h"
#include "foundation/prefs/PlayerPrefs.h"
#include "foundation/prefs/PlayerPrefsAES.h"
#include "game/GameServices.h"
#include "ui/start/GameBoard.h"
#include "ui/start/ModMenu.h"
#include "ui/menu/MainBoard.h"
#include "ui/start/StartScreen.h"
#include "ui/start/UiBehaviours.h"

namespace ludo::testing {

class ShellFixture : public ::testing::Test {
public:
    ShellFixture() { PlayerPrefs::SetDataDir(dir / "data"); }
    ~ShellFixture() override {
        if (Client::Ins) Client::Ins->Destroy();
        Client::ReleaseDestroyed();
        Client::ResetModuleFactories();
        ModMenu::SetStartAction(nullptr);
        GameServices::Set(nullptr);
        PlayerPrefs::SetDataDir("");
        StartScreen::Group.reset();
        MainBoard::Group.reset();
        GameBoard::Group.reset();
    }

    // Stores the language as the settings would and loads the start scene.
    void Start(const char* lang = "en") {
        PlayerPrefsAES::SetString("lang", lang);
        RegisterUiBehaviours();
        d.GetEngine().LoadScene("Menu");
        d.Step(2);
        ASSERT_NE(ModMenu::Ins, nullptr) << d.Dump();
    }

    // The one shown node whose path ends with `suffix` ("CommonDialog/Frame/Buttons/BtnConfirm"),
    // the last drawn if there are several; null when none is shown.
    Node* Visible(std::string_view suffix) const {
        Node* found = nullptr;
        Walk(&d.GetEngine().Root(), [&](Node* n) {
            std::string p = n->Path();
            if (p == suffix || (p.size() > suffix.size() && p.ends_with(suffix) && p[p.size() - suffix.size() - 1] == '/'))
                found = n;
        });
        return found;
    }
    bool Shown(std::string_view suffix) const { return Visible(suffix) != nullptr; }
    std::string TextAt(std::string_view suffix) const {
        Node* n = Visible(suffix);
        Text* t = n ? n->GetComponent<Text>() : nullptr;
        return t ? t->GetText() : "(not shown: " + std::string(suffix) + ")";
    }
    // A tap at the node's centre through the engine's input, as a finger would, on a settled frame.
    bool Tap(std::string_view suffix) {
        d.Step();
        return d.Tap(Visible(suffix));
    }
    Vector2 CentreOnScreen(Node* n) const {
        return d.GetEngine().WorldToScreen(n->WorldMatrix().Apply(n->LocalRect().Center()));
    }
    // A game against the computer from the menu: its mode button, then the set-up dialog's start.
    bool PlayComputer() { return Tap("MainBoard/Modes/BtnAI") && Tap("ComputerEnterDialog/Frame/BtnStart"); }
    // The same for pass-and-play.
    bool PlayLocal() { return Tap("MainBoard/Modes/BtnLocal") && Tap("LocalEnterDialog/Frame/BtnStart"); }
    size_t Groups() const { return ModMenu::Ins ? ModMenu::Ins->GroupCount() : 0; }

    TempDir dir;
    mutable HeadlessDriver d{540, 960};

private:
    template <class F>
    static void Walk(Node* n, F&& f) {
        if (!n->ActiveInHierarchy()) return;
        f(n);
        for (size_t i = 0; i < n->ChildCount(); ++i) Walk(n->Child(i), f);
    }
};

}  // namespace ludo::testing
