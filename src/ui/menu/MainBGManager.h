#pragma once
#include <vector>

#include "engine/Component.h"

namespace ludo {

class Image;
class Node;
class Props;

// The menu's background: dimmed, with its decorations hidden, while another full screen covers the
// menu; whole again when the menu is uncovered.
class MainBGManager : public Component {
public:
    Image* flower = nullptr;
    Image* word = nullptr;
    std::vector<Node*> hide;

    // Named as the layouts of the menu know them.
    void onMainBoardCover();   // NOLINT(readability-identifier-naming)
    void onMainBoardResume();  // NOLINT(readability-identifier-naming)

    void Configure(Props& props) override;
};

}  // namespace ludo
