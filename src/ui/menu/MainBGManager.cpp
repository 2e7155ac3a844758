/*
 * Switches the menu background between two looks, driven by MainBoard's pause and resume when a
 * screen covers or uncovers it. Both calls use the images that Configure requires.
 */
#include "ui/menu/MainBGManager.h"

#include "engine/Layout.h"
#include "engine/ui/Image.h"

namespace ludo {

void MainBGManager::Configure(Props& props) {
    flower = props.Get<Image>("flower");
    word = props.Get<Image>("word");
    hide = props.Nodes("hide");
    if (!flower || !word) props.Fail("MainBGManager needs flower and word");
}

void MainBGManager::onMainBoardCover() {  // NOLINT(readability-identifier-naming)
    flower->color = Color{1, 1, 1, 0.58f};
    word->color = Color{1, 1, 1, 0.58f};
    for (Node* n : hide) n->SetActive(false);
}

void MainBGManager::onMainBoardResume() {  // NOLINT(readability-identifier-naming)
    // Resume sets full white and activates every listed node, whatever its state before the cover.
    flower->color = Color::White();
    word->color = Color::White();
    for (Node* n : hide) n->SetActive(true);
}

}  // namespace ludo
