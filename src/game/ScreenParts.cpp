/*
 * Small components of the game screen. CellPhone compares the vertical acceleration with a stored
 * baseline each frame and passes a large change to Ludo::OnClickDice, while ButtonShows matches
 * its configured modes against Ludo::Info.
 */
#include "game/ScreenParts.h"

#include <algorithm>
#include <cmath>

#include "engine/Engine.h"
#include "engine/Layout.h"
#include "engine/Node.h"
#include "game/GameServices.h"
#include "game/Ludo.h"

namespace ludo {

void CellPhone::Start() {
    if (Engine* e = GetEngine()) lastAcceleratuion = e->GetInput().Acceleration().y;
}

void CellPhone::Update() {
    if (GameServices::Current().IsGuiding()) return;
    Ludo* ludo = Ludo::Ins();
    Engine* e = GetEngine();
    if (!ludo || !e || !Ludo::Info) return;
    // In LocalPvp the players share the phone, so a shake counts on every turn; in other modes
    // only on the local player's.
    if (Ludo::Info->Mode != GameMode::LocalPvp && ludo->CurPlayerIndex != Ludo::Info->MyIndex) return;
    float y = e->GetInput().Acceleration().y;
    if (std::fabs(y - lastAcceleratuion) > ShakeThreshold) {
        // The baseline moves only on a shake. From 0, a reading of 0.5 is ignored and 0.9 rolls;
        // falling back to 0 then differs by 0.9 and calls again.
        lastAcceleratuion = y;
        ludo->OnClickDice(ludo->CurPlayerIndex);
    }
}

void ButtonShows::Configure(Props& props) {
    ShowModes.clear();
    for (float m : props.Floats("modes")) {
        int mode = static_cast<int>(m);
        // Casting back catches fractions: 1.5 becomes 1, which no longer equals 1.5.
        if (mode < 0 || mode > 3 || static_cast<float>(mode) != m) {
            props.Fail("\"modes\" holds game mode numbers 0 to 3");
            return;
        }
        ShowModes.push_back(static_cast<GameMode>(mode));
    }
}

void ButtonShows::Apply() {
    Node* n = GetNode();
    if (!n) return;
    if (ShowModes.empty()) {
        n->SetActive(false);
        return;
    }
    // With no game info set, the control stays hidden.
    bool show = Ludo::Info && std::find(ShowModes.begin(), ShowModes.end(), Ludo::Info->Mode) != ShowModes.end();
    n->SetActive(show);
}

}  // namespace ludo
