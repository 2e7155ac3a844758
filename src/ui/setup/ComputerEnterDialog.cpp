/*
 * Collects a player count and a colour and hands both to the opener's callback when start is
 * clicked. The clicks change only nowCount and nowColor, and Refresh derives all highlighting from
 * these two. Configure fixes the list sizes that the index-based listeners and Refresh rely on.
 */
#include "ui/setup/ComputerEnterDialog.h"

#include "engine/Layout.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "foundation/log/Log.h"
#include "ui/start/ModMenu.h"

namespace ludo {

UIGroupPtr ComputerEnterDialog::Show(DoneFn onDone) {
    if (!ModMenu::Ins) {
        Log::Error("ComputerEnterDialog: no screen stack to open on");
        return nullptr;
    }
    return ModMenu::Ins->Overlay(UINames, {std::move(onDone)});
}

void ComputerEnterDialog::Configure(Props& props) {
    imgPlayerCounts = props.List<Image>("imgPlayerCounts");
    imgColors = props.Nodes("imgColors");
    countButtons_ = props.List<Button>("countButtons");
    colorButtons_ = props.List<Button>("colorButtons");
    btnStart_ = props.Get<Button>("btnStart");
    if (imgPlayerCounts.size() != 2 || countButtons_.size() != 2 || imgColors.size() != 4 || colorButtons_.size() != 4 ||
        !btnStart_)
        props.Fail("ComputerEnterDialog needs two count options, four colours and btnStart");
}

void ComputerEnterDialog::Awake() {
    for (size_t i = 0; i < countButtons_.size(); ++i) countButtons_[i]->AddListener([this, i] { OnCountClick(Counts[i]); });
    for (size_t i = 0; i < colorButtons_.size(); ++i)
        colorButtons_[i]->AddListener([this, i] { OnColorClick(static_cast<int>(i)); });
    btnStart_->AddListener([this] { OnStartClick(); });
}

void ComputerEnterDialog::OnUIShowArgs(DoneFn done) {
    onDone = std::move(done);
    // Each opening starts from two players and colour 0, whatever was chosen before.
    nowCount = 2;
    nowColor = 0;
    Refresh();
}

void ComputerEnterDialog::Refresh() {
    // The unchosen option is grey. With nowCount 4 the first image turns grey and the second does
    // not.
    imgPlayerCounts[0]->grey = nowCount != 2;
    imgPlayerCounts[1]->grey = nowCount == 2;
    for (size_t i = 0; i < imgColors.size(); ++i) imgColors[i]->SetActive(static_cast<int>(i) == nowColor);
}

void ComputerEnterDialog::OnCountClick(int count) {
    if (count != Counts[0] && count != Counts[1]) return;
    nowCount = count;
    Refresh();
}

void ComputerEnterDialog::OnColorClick(int color) {
    if (color < 0 || color > 3) return;
    nowColor = color;
    Refresh();
}

void ComputerEnterDialog::OnStartClick() {
    // Closing despawns this dialog: what runs after must not read its fields.
    DoneFn done = std::move(onDone);
    int count = nowCount, color = nowColor;
    // A moved-from std::function has an unspecified state, so it is cleared explicitly; a second
    // click then finds no callback to run.
    onDone = nullptr;
    if (ModMenu::Ins) ModMenu::Ins->Back(true);
    // Called after the dialog is closed, so a screen the callback opens is not the one Back
    // removes.
    if (done) done(count, color);
}

}  // namespace ludo
