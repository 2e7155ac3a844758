#pragma once
// The tutorial: a scripted game against the computer that runs the first time. The script
// (GuideScript) forces every roll, so the taps its tips ask for always play the same game, from the
// first tip to the win. "GameGuide" is stored once it was finished or skipped; offline games then
// start without it.
//
//   GuideModule::Register();              // at program start: the host creates it in its slot
//   ...
//   if (GuideModule* g = GuideModule::Ins(); g && !g->IsEnd)
//       GameBoard::Show(GameInfo::LoadAI(2, 0), nullptr);   // the game's Init starts the script
#include <memory>

#include "engine/Node.h"
#include "engine/Tasks.h"
#include "foundation/host/BaseModule.h"

namespace ludo {

class Engine;
class Ludo;
struct GuideRow;

class GuideModule : public BaseModule {
public:
    int Step = -1;           // the script position, -1 before the first tip
    bool IsEnd = false;      // finished or skipped
    bool IsGuiding = false;  // the tutorial game is running
    // Not this run: the program was started into a game of the command line's choice.
    bool Held = false;

    // Switches every tap on the screen off while the script waits (a blocker over the tip layer).
    class InputSwitch {
    public:
        void SetEnabled(bool on);
        bool Enabled() const { return enabled_; }

    private:
        NodeRef blocker_;
        bool enabled_ = true;
    };
    InputSwitch eventSystem;

    // The module of the running host, or null.
    static GuideModule* Ins();
    // Gives the host a factory for the tutorial's slot.
    static void Register();

    void Init(Callback cb) override;
    void Destroy() override;

    // The offline game `game` has started with the tutorial unfinished: set up its position and
    // show the first tip.
    void StartGameGuide(Ludo& game);
    // Runs the next step: called by the start and by every answered tip.
    void NextGuide();
    // Leaves the tutorial game for the menu and stores the flag.
    void SkipGuide();

private:
    void RunRow(const GuideRow& row);
    void Finish();
    // Ends the script's work on the screen: tip and skip button hidden, input on, no step pending.
    void StopScript();
    void StoreEnd();
    Ludo* Game() const;

    NodeRef game_;
    Engine* engine_ = nullptr;
    TaskOwner tasks_;
};

}  // namespace ludo
