#pragma once
#include "ui/stack/SingleUiBehaviour.h"
#include "ui/stack/UIGroup.h"

namespace ludo {

class Button;
class Props;

// The first screen until the main menu takes its place: a game against the computer, a
// pass-and-play game, and the language switch (the next of English, Simplified and Traditional
// Chinese; the choice is stored and the client restarts in it). Its group is where "back to the
// menu" returns.
class StartScreen : public SingleUiBehaviour<StartScreen> {
public:
    static constexpr const char* UIName = "UI/StartScreen";
    static inline UIGroupPtr Group;

    // Player counts and the local colour of the games started here (the command line sets them).
    struct GameOptions {
        int aiPlayers = 2;
        int localPlayers = 2;
        int color = 0;
        bool autoplay = false;  // every seat played by the computer's rules
    };
    static GameOptions& Options();

    Button* btnComputer = nullptr;
    Button* btnLocal = nullptr;
    Button* btnLanguage = nullptr;

    // Covers the main stack with the start screen and keeps its group.
    static UIGroupPtr Show();
    static void StartComputerGame();
    static void StartLocalGame();
    // Stores the next language and restarts the client behind a fade.
    static void SwitchLanguage();

    void Configure(Props& props) override;

protected:
    void Awake() override;
};

}  // namespace ludo
