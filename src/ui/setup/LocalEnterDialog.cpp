/*
 * Lets the players of a game on one device choose their number and type their names, then reports
 * the names to the opener. The three switches set playerCount, from which GreyRows decides which
 * rows are active, and OnStartClick reads just those rows. The number of names reported is
 * therefore the player count.
 */
#include "ui/setup/LocalEnterDialog.h"

#include "engine/ui/InputField.h"
#include "engine/Engine.h"
#include "engine/Layout.h"
#include "engine/Resources.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Toggle.h"
#include "foundation/log/Log.h"
#include "game/rules/Defines.h"
#include "ui/setup/LocalEnterItem.h"
#include "ui/start/ModMenu.h"

namespace ludo {

UIGroupPtr LocalEnterDialog::Show(DoneFn onDone) {
    if (!ModMenu::Ins) {
        Log::Error("LocalEnterDialog: no screen stack to open on");
        return nullptr;
    }
    return ModMenu::Ins->Overlay(UINames, {std::move(onDone)});
}

void LocalEnterDialog::Configure(Props& props) {
    image2 = props.Get<Image>("image2");
    image3 = props.Get<Image>("image3");
    image4 = props.Get<Image>("image4");
    imgColor2 = props.Get<Image>("imgColor2");
    imgColor3 = props.Get<Image>("imgColor3");
    items = props.List<LocalEnterItem>("items");
    toggle2 = props.Get<Toggle>("toggle2");
    toggle3 = props.Get<Toggle>("toggle3");
    toggle4 = props.Get<Toggle>("toggle4");
    btnStart_ = props.Get<Button>("btnStart");
    if (!image2 || !image3 || !image4 || !imgColor2 || !imgColor3 || items.size() != 4 || !toggle2 || !toggle3 ||
        !toggle4 || !btnStart_)
        props.Fail("LocalEnterDialog needs image2..4, imgColor2..3, four items, toggle2..4 and btnStart");
}

void LocalEnterDialog::Awake() {
    toggle2->OnValueChanged().Add([this](bool on) { OnValue2Changed(on); });
    toggle3->OnValueChanged().Add([this](bool on) { OnValue3Changed(on); });
    toggle4->OnValueChanged().Add([this](bool on) { OnValue4Changed(on); });
    btnStart_->AddListener([this] { OnStartClick(); });
}

void LocalEnterDialog::OnUIShowArgs(DoneFn done) {
    onDone = std::move(done);
    // The switches are set silently, because their handlers would change the count, chips and
    // greys midway. Everything those handlers would do is set by hand below.
    toggle2->SetIsOnWithoutNotify(true);
    toggle3->SetIsOnWithoutNotify(false);
    toggle4->SetIsOnWithoutNotify(false);
    playerCount = 2;
    image2->grey = false;
    image3->grey = true;
    image4->grey = true;
    SetChips("y1", "g1");
    for (size_t row = 0; row < items.size(); ++row) items[row]->SetName(Defines::LocalPlayerNames[row]);
    GreyRows();
}

// The chips follow the colours a pass-and-play game gives: red and yellow for two players; red,
// green, yellow (and blue) for more.
void LocalEnterDialog::SetChips(const char* second, const char* third) {
    // Loaded once and kept. After a failed load atlas stays null, so the next call tries again and
    // the sprites are meanwhile requested by name.
    if (!atlas) atlas = GetEngine()->GetResources().LoadAtlas("Pieces");
    if (!atlas) {
        imgColor2->SetSprite("Pieces", second);
        imgColor3->SetSprite("Pieces", third);
        return;
    }
    imgColor2->SetSprite(atlas, atlas->Find(second));
    imgColor3->SetSprite(atlas, atlas->Find(third));
}

// Rows count from 0: with playerCount 3, rows 0 to 2 can be edited and row 3 is grey.
void LocalEnterDialog::GreyRows() {
    for (size_t row = 0; row < items.size(); ++row) items[row]->SetGrayEnable(static_cast<int>(row) >= playerCount);
}

// Only switching on sets the count. When one switch goes off and another on, the count ends up
// right whichever event comes first, and the one going off just greys its own image.
void LocalEnterDialog::OnValue2Changed(bool isOn) {
    if (isOn) {
        playerCount = 2;
        SetChips("y1", "g1");
    }
    image2->grey = !isOn;
    GreyRows();
}

void LocalEnterDialog::OnValue3Changed(bool isOn) {
    if (isOn) {
        playerCount = 3;
        // From three players on, the second row is green and the third yellow, the reverse of the
        // order SetChips gets for two.
        SetChips("g1", "y1");
    }
    image3->grey = !isOn;
    GreyRows();
}

void LocalEnterDialog::OnValue4Changed(bool isOn) {
    if (isOn) {
        playerCount = 4;
        SetChips("g1", "y1");
    }
    image4->grey = !isOn;
    GreyRows();
}

void LocalEnterDialog::OnStartClick() {
    std::vector<std::string> names;
    // Greyed rows are left out, though they still hold a name. The second test keeps the index
    // within items.
    for (int row = 0; row < playerCount && static_cast<size_t>(row) < items.size(); ++row) {
        LocalEnterItem* item = items[static_cast<size_t>(row)];
        // A name typed but not yet confirmed counts too.
        item->Name = item->inputName->GetText();
        names.push_back(item->Name);
    }
    DoneFn done = std::move(onDone);
    // Cleared so that another click can't report the names twice.
    onDone = nullptr;
    // The callback and names are locals by now, so closing the dialog can't take them away before
    // the call below.
    if (ModMenu::Ins) ModMenu::Ins->Back(true);
    if (done) done(names);
}

}  // namespace ludo
