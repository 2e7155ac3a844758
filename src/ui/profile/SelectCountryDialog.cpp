/*
 * Lets the player choose a flag and hands its number to a callback. Show() passes a copy of the
 * player's record and the callback through the screen stack to OnUIShowArgs(), which clears the
 * old cells and starts the task that calls AddNextCell(). The toggles move selectCountry through
 * OnToggleValue(), and OnOkClick() closes the dialog and then reports the choice. The task works
 * on this dialog, so closing it or pressing OK cancels filling_.
 */
#include "ui/profile/SelectCountryDialog.h"

#include "engine/Engine.h"
#include "engine/Layout.h"
#include "engine/UI.h"
#include "foundation/log/Log.h"
#include "ui/profile/ProfileDefines.h"
#include "ui/start/ModMenu.h"

namespace ludo {

void CountryItem::Configure(Props& props) {
    imgFlag = props.Get<Image>("imgFlag");
    toggle = props.Get<Toggle>("toggle");
    if (!imgFlag || !toggle) props.Fail("CountryItem needs imgFlag and toggle");
}

void CountryItem::SetData(int index, bool isMine) {
    country = index;
    imgFlag->SetSprite("Flag", std::to_string(index));
    toggle->SetIsOnWithoutNotify(isMine);
}

void SelectCountryDialog::Show(const PlayerInfo& info, DoneFn onDone) {
    if (!ModMenu::Ins) {
        Log::Error("SelectCountryDialog: no screen stack to open on");
        return;
    }
    // The record is copied, so the caller's may change or go while the dialog is open.
    ModMenu::Ins->Overlay(UINames, {std::make_shared<PlayerInfo>(info), std::move(onDone)});
}

void SelectCountryDialog::Configure(Props& props) {
    item = props.Get<CountryItem>("item");
    transformParent = props.NodeAt("transformParent");
    group_ = props.Get<ToggleGroup>("group");
    btnOk_ = props.Get<Button>("btnOk");
    scroll = props.Get<ScrollList>("scroll");
    if (!item || !transformParent || !group_ || !btnOk_)
        props.Fail("SelectCountryDialog needs item, transformParent, group and btnOk");
}

void SelectCountryDialog::Awake() {
    item->GetNode()->SetActive(false);
    btnOk_->AddListener([this] { OnOkClick(); });
}

void SelectCountryDialog::OnUIShowArgs(std::shared_ptr<PlayerInfo> record, DoneFn done) {
    info = std::move(record);
    onDone = std::move(done);
    // Cleared together with the cells, since it points at one of them.
    selectCountry = nullptr;
    for (CountryItem* cell : items) cell->GetNode()->Destroy();
    items.clear();
    if (scroll) scroll->SetVerticalPosition(0);
    filling_.Cancel();
    filling_ = GetEngine()->Tasks().Every(GetNode(), 0, [this] { return AddNextCell(); }, true);
}

void SelectCountryDialog::OnUIClose() {
    filling_.Cancel();
    SingleUiBehaviour<SelectCountryDialog>::OnUIClose();
}

bool SelectCountryDialog::AddNextCell() {
    // The number of cells made so far is the next flag's number, so items must stay in flag order
    // without gaps.
    int index = static_cast<int>(items.size());
    if (index >= Defines::NationalFlags) return false;
    auto made = InstantiateCopy(*GetEngine(), item->GetNode(), transformParent);
    if (!made) {
        Log::Error("SelectCountryDialog: flag cell: " + made.Error());
        return false;
    }
    (*made)->SetActive(true);
    CountryItem* cell = (*made)->GetComponent<CountryItem>();
    if (!cell) return false;
    bool mine = info && info->Country == index;
    cell->toggle->SetGroup(group_);
    cell->SetData(index, mine);
    // The player's flag is selected by hand because the listener is added only further down, after
    // SetIsOn(), and does not hear of this change.
    if (mine) {
        selectCountry = cell;
        cell->toggle->SetIsOn(true);
    }
    cell->toggle->OnValueChanged().Add([this, cell](bool on) {
        // In a group the toggle being switched off also reports; only the one switched on counts.
        if (on) OnToggleValue(cell);
    });
    items.push_back(cell);
    // False after flag 246, the last of 247, which ends the task.
    return index + 1 < Defines::NationalFlags;
}

void SelectCountryDialog::Update() {
    float notches = GetEngine()->GetInput().WheelDelta();
    if (notches != 0) OnWheel(notches);
}

void SelectCountryDialog::OnWheel(float notches) {
    if (!scroll || !scroll->content) return;
    // The height that does not fit the view. With content 1000 high in a view of 600 it is 400,
    // and one notch moves the position by 128 / 400 = 0.32. At 0 or less there is nothing to
    // scroll, and the division below is avoided.
    float range = scroll->content->Size().y - scroll->GetNode()->Size().y;
    if (range <= 0) return;
    // Turning the wheel away from the player shows what lies further up.
    scroll->SetVerticalPosition(scroll->VerticalPosition() - notches * WheelStep / range);
}

void SelectCountryDialog::OnToggleValue(CountryItem* cell) {
    if (cell == selectCountry) return;
    selectCountry = cell;
}

void SelectCountryDialog::OnOkClick() {
    // Before the player's own flag has a cell there is nothing chosen: the record's flag stands.
    int chosen = selectCountry ? selectCountry->country : (info ? info->Country : 0);
    // Choice and callback are held in locals because Back() may destroy this dialog; no member may
    // be used after it. The callback runs last, so it can open another screen on the stack.
    DoneFn done = std::move(onDone);
    onDone = nullptr;
    filling_.Cancel();
    if (ModMenu::Ins) ModMenu::Ins->Back(true);
    if (done) done(chosen);
}

}  // namespace ludo
