#pragma once
// The flag list: all flags of the "Flag" atlas in a scrolling grid, one on at a time. The cells are
// made one per frame so the dialog opens at once; OK reports the selected flag.
//
//   SelectCountryDialog::Show(info, [](int country) { ... });
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/Tasks.h"
#include "game/records/PlayerInfo.h"
#include "ui/stack/SingleUiBehaviour.h"
#include "ui/stack/UIGroup.h"

namespace ludo {

class Button;
class Image;
class Node;
class Props;
class ScrollList;
class Toggle;
class ToggleGroup;

// One flag cell.
class CountryItem : public Component {
public:
    int country = 0;
    Image* imgFlag = nullptr;
    Toggle* toggle = nullptr;

    void SetData(int index, bool isMine);
    void Configure(Props& props) override;
};

class SelectCountryDialog : public SingleUiBehaviour<SelectCountryDialog>,
                            public UIShowArgs<SelectCountryDialog, std::shared_ptr<PlayerInfo>, std::function<void(int)>> {
public:
    using DoneFn = std::function<void(int)>;
    static inline const std::vector<std::string> UINames = {"UI/AlphaBGBlock", "UI/SelectCountryDialog"};

    std::shared_ptr<PlayerInfo> info;
    CountryItem* item = nullptr;  // the template cell, hidden
    std::vector<CountryItem*> items;
    DoneFn onDone;
    CountryItem* selectCountry = nullptr;
    Node* transformParent = nullptr;
    ScrollList* scroll = nullptr;

    static void Show(const PlayerInfo& info, DoneFn onDone);

    void OnUIShowArgs(std::shared_ptr<PlayerInfo> record, DoneFn done);
    void OnUIClose() override;
    void OnToggleValue(CountryItem* cell);
    void OnOkClick();
    // Makes the next cell; false once all exist.
    bool AddNextCell();

    void Configure(Props& props) override;

    // Layout units one wheel notch moves the list.
    static constexpr float WheelStep = 128;
    void OnWheel(float notches);

    SelectCountryDialog() { WantUpdate(); }

protected:
    void Awake() override;
    void Update() override;

private:
    ToggleGroup* group_ = nullptr;
    Button* btnOk_ = nullptr;
    TaskHandle filling_;
};

}  // namespace ludo
