#pragma once
#include <string>
#include <vector>

#include "ui/stack/UIBehaviour.h"
#include "ui/stack/UIGroup.h"

namespace ludo {

// The rules page: a static page of the game's rules.
class RuleDialog : public UIBehaviour {
public:
    static inline const std::vector<std::string> UINames = {"UI/AlphaBGBlock", "UI/RuleDialog"};
    static UIGroupPtr Show();
};

}  // namespace ludo
