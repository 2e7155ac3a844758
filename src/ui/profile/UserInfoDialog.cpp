/*
 * Fetches a player's record from the server and fills the profile dialog with it. Show opens the
 * dialog only once the answer is there, OnUIShowArgs stores the record in info, and Refresh draws
 * everything from info. Coming back to the dialog fetches the record again, so changes made in the
 * editor opened from here show up. The dice figures are a separate request, made when their panel
 * is opened.
 */
#include "ui/profile/UserInfoDialog.h"

#include "economy/player/PlayerModule.h"
#include "engine/Layout.h"
#include "engine/UI.h"
#include "foundation/host/Client.h"
#include "foundation/log/Log.h"
#include "game/Ludo.h"
#include "online/protocol/Actions.h"
#include "online/session/NetworkModule.h"
#include "ui/profile/DiceStatsView.h"
#include "ui/profile/PlayerIconItem.h"
#include "ui/profile/UserEditDialog.h"
#include "ui/start/ModMenu.h"

namespace ludo {
namespace {

NetworkModule* Network() { return Client::Ins ? Client::Ins->Get<NetworkModule>(ModuleSlot::Network) : nullptr; }
PlayerModule* Player() { return Client::Ins ? Client::Ins->Get<PlayerModule>(ModuleSlot::Player) : nullptr; }

// Calls done only for a successful answer that holds an object, so done can count on a non-null
// record. In every other case, a missing network module included, nothing is called and the caller
// gets no sign of it.
void FetchInfo(int32_t id, std::function<void(std::shared_ptr<FullPlayerInfo>)> done) {
    NetworkModule* net = Network();
    if (!net) return;
    JObjectPtr p = JObject::New();
    p->Add("id", id);
    net->Req(std::string(Actions::UserGetUserInfo), p, true, [done = std::move(done)](const RPCResp& r) {
        if (!r.Success() || !r.Ret || !r.Ret->IsObject()) return;
        done(std::make_shared<FullPlayerInfo>(r.Ret->AsObject()));
    });
}

}  // namespace

void UserInfoDialog::Show(const PlayerInfo& info) {
    FetchInfo(info.ID, [](std::shared_ptr<FullPlayerInfo> full) {
        // Tested when the answer arrives, not when Show is called, because the screen stack may
        // have gone in between.
        if (!ModMenu::Ins) {
            Log::Error("UserInfoDialog: no screen stack to open on");
            return;
        }
        ModMenu::Ins->Overlay(UINames, {std::move(full)});
    });
}

void UserInfoDialog::Configure(Props& props) {
    btnEdit = props.Get<Button>("btnEdit");
    iconItem = props.Get<PlayerIconItem>("iconItem");
    imgCountry = props.Get<Image>("imgCountry");
    txtEarn = props.Get<Text>("txtEarn");
    txtWins = props.Get<Text>("txtWins");
    txt2Wins = props.Get<Text>("txt2Wins");
    txt4Wins = props.Get<Text>("txt4Wins");
    txtPawns = props.Get<Text>("txtPawns");
    btnDice = props.Get<Button>("btnDice");
    goDice = props.NodeAt("goDice");
    txtDiceRolls = props.Get<Text>("txtDiceRolls");
    txtDiceFaces = props.List<Text>("txtDiceFaces");
    txtDiceVerdict = props.Get<Text>("txtDiceVerdict");
    // Exactly six face texts are required because OnDiceClick fills indices 0 to 5 without
    // checking the size.
    if (!btnEdit || !iconItem || !imgCountry || !txtEarn || !txtWins || !txt2Wins || !txt4Wins || !txtPawns || !btnDice ||
        !goDice || !txtDiceRolls || txtDiceFaces.size() != 6 || !txtDiceVerdict)
        props.Fail("UserInfoDialog needs btnEdit, iconItem, imgCountry, the five statistics, btnDice and goDice with six faces");
}

void UserInfoDialog::Awake() {
    btnEdit->AddListener([this] { OnEditClick(); });
    btnDice->AddListener([this] { OnDiceClick(); });
}

// False when there is no record or no player module, which hides the buttons meant for the owner.
bool UserInfoDialog::IsMine() const {
    PlayerModule* me = Player();
    return info && me && info->ID == me->Me().ID;
}

void UserInfoDialog::OnUIShowArgs(std::shared_ptr<FullPlayerInfo> record) {
    info = std::move(record);
    // Closed before the null check, so figures from an earlier showing don't stay visible even
    // when the record is missing.
    goDice->SetActive(false);
    if (!info) {
        Log::Error("Player Info Is Null.");
        return;
    }
    Refresh();
}

void UserInfoDialog::OnUIResume(bool fromCover) {
    UIBehaviour::OnUIResume(fromCover);
    if (!info) return;
    NodeRef self(GetNode());
    FetchInfo(info->ID, [self, this](std::shared_ptr<FullPlayerInfo> full) {
        // The answer may come when the dialog is destroyed or hidden; it is then dropped. The
        // alive test has to come first, since GetNode() needs a living dialog.
        if (!self.IsAlive() || !GetNode()->ActiveInHierarchy()) return;
        // Replaces the whole record rather than single fields, so info stays one consistent
        // answer. Until then the old values remain on screen.
        info = std::move(full);
        Refresh();
    });
}

void UserInfoDialog::Refresh() {
    if (!info) return;
    // Worked out anew on each refresh, since both the logged-in player and the running game can
    // change while the dialog exists.
    btnEdit->GetNode()->SetActive(IsMine() && Ludo::Ins() == nullptr);
    btnDice->GetNode()->SetActive(IsMine());
    iconItem->canClick = false;
    iconItem->showMineInfo = IsMine();
    iconItem->SetDataBasic(*info);
    txtEarn->SetText(std::to_string(info->TotalEarn));
    // Wins over games played: 12 wins in 40 games read "12/40".
    txtWins->SetText(std::to_string(info->Win) + "/" + std::to_string(info->TotalGame()));
    txt2Wins->SetText(std::to_string(info->Rank2Win));
    txt4Wins->SetText(std::to_string(info->Rank4Win));
    txtPawns->SetText(std::to_string(info->PawnsCapture));
    // A country outside 0 to 246 is drawn with flag 0, so 250 and -1 both show that one. The
    // record itself is not changed.
    int country = info->Country >= 0 && info->Country < 247 ? info->Country : 0;
    imgCountry->SetSprite("Flag", std::to_string(country));
}

void UserInfoDialog::OnEditClick() {
    if (info) UserEditDialog::Show(*info);
}

// The button works as a switch. An open panel closes at once without a request, while opening asks
// the server each time, so the figures are not kept from the last look.
void UserInfoDialog::OnDiceClick() {
    if (goDice->ActiveSelf()) {
        goDice->SetActive(false);
        return;
    }
    NetworkModule* net = Network();
    if (!net) return;
    NodeRef self(GetNode());
    net->Req(std::string(Actions::UserDiceStats), JObject::New(), true, [self, this](const RPCResp& r) {
        if (!r.Success() || !self.IsAlive()) return;
        // An answer without an object is passed on as a null pointer, and DescribeDiceStats still
        // supplies the lines to show.
        DiceStatsLines lines = DescribeDiceStats(r.Ret && r.Ret->IsObject() ? r.Ret->AsObject() : JObjectPtr());
        txtDiceRolls->SetText(lines.rolls);
        for (size_t f = 0; f < 6; ++f) txtDiceFaces[f]->SetText(lines.faces[f]);
        txtDiceVerdict->SetText(lines.verdict);
        // Shown last, after all texts are set, so the panel does not open with old or blank lines.
        goDice->SetActive(true);
    });
}

}  // namespace ludo
