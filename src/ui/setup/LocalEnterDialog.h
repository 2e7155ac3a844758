#pragma once
// The set-up of a pass-and-play game: two to four players and their names. The rows show the names
// entered last (Defines::LocalPlayerNames); the opener stores the reported names there and starts
// the game:
//
//   LocalEnterDialog::Show([](const std::vector<std::string>& names) { ... GameInfo::LoadLocal(names.size()) ... });
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ui/stack/UIBehaviour.h"
#include "ui/stack/UIGroup.h"

namespace ludo {

class Atlas;
class Button;
class Image;
class LocalEnterItem;
class Props;
class Toggle;

class LocalEnterDialog : public UIBehaviour,
                         public UIShowArgs<LocalEnterDialog, std::function<void(const std::vector<std::string>&)>> {
public:
    using DoneFn = std::function<void(const std::vector<std::string>& names)>;
    static inline const std::vector<std::string> UINames = {"UI/AlphaBGBlock", "UI/LocalEnterDialog"};

    std::shared_ptr<const Atlas> atlas;  // "Pieces", loaded on first use
    Image* image2 = nullptr;
    Image* image3 = nullptr;
    Image* image4 = nullptr;
    Image* imgColor2 = nullptr;  // colour chips of the second and third rows
    Image* imgColor3 = nullptr;
    std::vector<LocalEnterItem*> items;
    DoneFn onDone;
    int playerCount = 2;
    Toggle* toggle2 = nullptr;
    Toggle* toggle3 = nullptr;
    Toggle* toggle4 = nullptr;

    static UIGroupPtr Show(DoneFn onDone);

    void OnUIShowArgs(DoneFn done);
    void OnValue2Changed(bool isOn);
    void OnValue3Changed(bool isOn);
    void OnValue4Changed(bool isOn);
    void OnStartClick();

    void Configure(Props& props) override;

protected:
    void Awake() override;

private:
    void SetChips(const char* second, const char* third);
    void GreyRows();
    Button* btnStart_ = nullptr;
};

}  // namespace ludo
