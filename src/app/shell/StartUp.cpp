/*
 * Turns start options into the state the menu reads: StartMenu fills the start screen's shared
 * options before it loads the scene, and StoreLanguage checks a language name and saves it.
 */
#include "app/shell/StartUp.h"

#include "engine/Engine.h"
#include "foundation/prefs/PlayerPrefsAES.h"
#include "game/GameInfo.h"
#include "ui/guide/GuideModule.h"
#include "ui/localization/LanguageEnum.h"
#include "ui/start/GameBoard.h"
#include "ui/start/ModMenu.h"
#include "ui/start/StartScreen.h"
#include "ui/start/UiBehaviours.h"

namespace ludo {

void StartMenu(Engine& engine, const QuickStartOptions& quick) {
    RegisterUiBehaviours();
    GuideModule::Register();
    StartScreen::GameOptions& games = StartScreen::Options();
    // The one player count goes to the option of the chosen mode; any mode other than LocalPvp
    // counts as a game against the computer.
    if (quick.mode == GameMode::LocalPvp) games.localPlayers = quick.players;
    else games.aiPlayers = quick.players;
    games.color = quick.color;
    games.autoplay = quick.autoplay;
    if (quick.requested) {
        // Copied because the stored action may run after quick is gone.
        GameMode mode = quick.mode;
        ModMenu::SetStartAction([mode] {
            if (mode == GameMode::LocalPvp) StartScreen::StartLocalGame();
            else StartScreen::StartComputerGame();
        });
    }
    engine.LoadScene("Menu");
}

Result<> StoreLanguage(const std::string& lang) {
    std::optional<LanguageEnum> parsed = ParseLanguage(lang);
    // Other languages that ParseLanguage knows are refused as well.
    if (!parsed || (*parsed != LanguageEnum::en && *parsed != LanguageEnum::zh && *parsed != LanguageEnum::zht))
        return Fail("--lang needs en, zh or zht");
    try {
        // Stores the name LanguageName gives, not the text as typed.
        PlayerPrefsAES::SetString("lang", LanguageName(*parsed));
    } catch (const std::exception& e) {
        return Fail(std::string("--lang: the choice cannot be stored: ") + e.what());
    }
    return {};
}

}  // namespace ludo
