#pragma once
// The table's players, entry fee, prize and mode, opened from the board.
#include <string>
#include <vector>

#include "ui/stack/UIBehaviour.h"
#include "ui/stack/UIGroup.h"

namespace ludo {

class Button;
class Image;
class Node;
class Props;
class Text;

class TableInfoDialog : public UIBehaviour {
public:
    static inline const std::vector<std::string> UINames = {"UI/AlphaBGBlock", "UI/TableInfoDialog"};
    Text* txtPlayers = nullptr;
    Text* txtFee = nullptr;
    Text* txtWin = nullptr;
    Text* txtMode = nullptr;

    static UIGroupPtr Show();
    void OnUIShow(const UIArgs& args) override;
    void Configure(Props& props) override;
};

}  // namespace ludo
