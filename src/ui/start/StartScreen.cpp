/*
 * Shows the first screen, whose buttons start a computer game, start a local game or switch the
 * language. Both games take their settings from Options(), pass through Autoplayed and open on
 * GameBoard without a desk. Configure must find the buttons before Awake binds them.
 */
#include "ui/start/StartScreen.h"

#include "engine/Engine.h"
#include "engine/Layout.h"
#include "engine/ui/Button.h"
#include "foundation/host/Client.h"
#include "foundation/log/Log.h"
#include "foundation/prefs/PlayerPrefsAES.h"
#include "game/GameInfo.h"
#include "game/LudoPlayer.h"
#include "ui/dialogs/Black.h"
#include "ui/localization/Localization.h"
#include "ui/start/GameBoard.h"
#include "ui/start/ModMenu.h"

namespace ludo {
namespace {

constexpr double kLanguageFadeSeconds = 0.35;

// Marks the seats in place and returns the same info, so the call can wrap a loader directly.
GameInfoPtr Autoplayed(GameInfoPtr info) {
    if (StartScreen::Options().autoplay)
        for (auto& p : info->Players) p->IsRobot = true;
    return info;
}

}  // namespace

StartScreen::GameOptions& StartScreen::Options() {
    static GameOptions options;
    return options;
}

UIGroupPtr StartScreen::Show() {
    if (!ModMenu::Ins) {
        Log::Error("StartScreen: no screen stack to open on");
        return nullptr;
    }
    // Unlike GameBoard::Show, a failed Cover leaves Group null.
    Group = ModMenu::Ins->Cover({UIName}, false);
    return Group;
}

void StartScreen::StartComputerGame() {
    GameBoard::Show(Autoplayed(GameInfo::LoadAI(Options().aiPlayers, Options().color)), nullptr);
}

void StartScreen::StartLocalGame() { GameBoard::Show(Autoplayed(GameInfo::LoadLocal(Options().localPlayers)), nullptr); }

void StartScreen::SwitchLanguage() {
    // Cycles en, zh, zht and back to en; a language outside the cycle also goes to en.
    LanguageEnum next = LanguageEnum::en;
    switch (Localization::Language()) {
        case LanguageEnum::en: next = LanguageEnum::zh; break;
        case LanguageEnum::zh: next = LanguageEnum::zht; break;
        default: next = LanguageEnum::en; break;
    }
    // Stored before the fade, so the choice is already saved when the restart runs.
    PlayerPrefsAES::SetString("lang", LanguageName(next));
    Black::FadeOutIn(kLanguageFadeSeconds, [] {
        if (Client::Ins) Client::Ins->RestartGame();
        else if (ModMenu::Ins) ModMenu::Ins->GetEngine()->LoadScene("Menu");  // started without a host
    }, nullptr);
}

void StartScreen::Configure(Props& props) {
    btnComputer = props.Get<Button>("btnComputer");
    btnLocal = props.Get<Button>("btnLocal");
    btnLanguage = props.Get<Button>("btnLanguage");
    // Awake uses all three buttons without a null check, so a layout lacking one is reported here.
    if (!btnComputer || !btnLocal || !btnLanguage) props.Fail("StartScreen needs btnComputer, btnLocal and btnLanguage");
}

void StartScreen::Awake() {
    btnComputer->AddListener([] { StartComputerGame(); });
    btnLocal->AddListener([] { StartLocalGame(); });
    btnLanguage->AddListener([] { SwitchLanguage(); });
}

}  // namespace ludo
