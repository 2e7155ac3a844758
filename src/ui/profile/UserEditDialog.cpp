/*
 * Lets the player change name, avatar and flag in working values and sends them to the server only
 * when something differs from the record. Show puts a copy of the record on the screen stack,
 * OnUIShowArgs loads it into info, nowAvatar and nowCountry, the cells and the country picker
 * change the last two, and OnSaveClick compares all of it with info. The avatar cells are built in
 * Awake, which has to run before OnUIShowArgs can mark one. Callbacks that can outlive the dialog
 * hold a NodeRef and test it before they use the dialog.
 */
#include "ui/profile/UserEditDialog.h"

#include "platform/analytics/StatEvent.h"
#include "economy/player/PlayerModule.h"
#include "engine/Engine.h"
#include "engine/Layout.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "foundation/host/Client.h"
#include "foundation/log/Log.h"
#include "online/protocol/Actions.h"
#include "online/session/NetworkModule.h"
#include "ui/menu/MainBoard.h"
#include "ui/profile/AvatarManager.h"
#include "ui/profile/ProfileDefines.h"
#include "ui/profile/SelectCountryDialog.h"
#include "ui/start/ModMenu.h"

namespace ludo {
namespace {

void Stat(std::string_view name) { StatEvent::Send(name); }
// Null while there is no client, so callers test the result.
PlayerModule* Player() { return Client::Ins ? Client::Ins->Get<PlayerModule>(ModuleSlot::Player) : nullptr; }

}  // namespace

void AvatarItem::Configure(Props& props) {
    goSeleceted = props.NodeAt("goSeleceted");
    imgAvatar = props.Get<Image>("imgAvatar");
    if (!goSeleceted || !imgAvatar) props.Fail("AvatarItem needs goSeleceted and imgAvatar");
}

void AvatarItem::Awake() {
    if (auto* b = GetNode()->GetComponent<Button>()) b->AddListener([this] { OnClick(); });
}

// Sets the mark without calling onSelected, so the dialog can refill its cells without starting a
// selection.
void AvatarItem::SetData(int avatar, bool isMine) {
    Index = avatar;
    isSelected = isMine;
    goSeleceted->SetActive(isMine);
    AvatarManager::BuiltIn(avatar).ApplyTo(*imgAvatar);
}

void AvatarItem::UnSelected() {
    isSelected = false;
    goSeleceted->SetActive(false);
}

// The cell flips its own mark before it reports, and it reports when the mark goes off too. The
// dialog has only the index to go by and compares it with nowAvatar.
void AvatarItem::OnClick() {
    isSelected = !isSelected;
    goSeleceted->SetActive(isSelected);
    if (onSelected) onSelected(Index);
}

void UserEditDialog::Show(const FullPlayerInfo& info) {
    if (!ModMenu::Ins) {
        Log::Error("UserEditDialog: no screen stack to open on");
        return;
    }
    // The record is copied, so the caller's object need not outlive this call.
    ModMenu::Ins->Overlay(UINames, {std::make_shared<FullPlayerInfo>(info)});
}

void UserEditDialog::Configure(Props& props) {
    avatarItem = props.Get<AvatarItem>("avatarItem");
    avatarParent = props.NodeAt("avatarParent");
    imgCountry = props.Get<Image>("imgCountry");
    inputField = props.Get<InputField>("inputField");
    btnCountry_ = props.Get<Button>("btnCountry");
    btnSave_ = props.Get<Button>("btnSave");
    if (!avatarItem || !avatarParent || !imgCountry || !inputField || !btnCountry_ || !btnSave_)
        props.Fail("UserEditDialog needs avatarItem, avatarParent, imgCountry, inputField, btnCountry and btnSave");
}

void UserEditDialog::Awake() {
    avatarItem->GetNode()->SetActive(false);
    btnCountry_->AddListener([this] { OnCountryClick(); });
    btnSave_->AddListener([this] { OnSaveClick(); });
    inputField->OnEndEdit().Add([this](const std::string& text) { OnNameEndEdit(text); });
    // A cell that can't be copied is logged and skipped, so avatarItems may be shorter than
    // Defines::Avatars. Look a cell up by its Index, not by its position.
    for (int avatar : Defines::Avatars) {
        auto cell = InstantiateCopy(*GetEngine(), avatarItem->GetNode(), avatarParent);
        if (!cell) {
            Log::Error("UserEditDialog: avatar cell: " + cell.Error());
            continue;
        }
        (*cell)->SetActive(true);
        if (auto* item = (*cell)->GetComponent<AvatarItem>()) {
            // Set here because OnUIShowArgs later hands each cell its own Index back through
            // SetData.
            item->Index = avatar;
            item->onSelected = [this](int index) { OnAvatarSelected(index); };
            avatarItems.push_back(item);
        }
    }
}

// Zero also covers a missing record or avatar. OnSaveClick counts on this when it tests for a
// value above 0.
int UserEditDialog::RecordAvatar() const {
    // A linked picture has no cell: the editor starts with none marked and keeps the link unless one is picked.
    return info && info->Avatar && info->Avatar->IsNumber() ? info->Avatar->OptInt(0) : 0;
}

// A null record leaves info null, and that is what turns later country and save clicks into
// no-ops.
void UserEditDialog::OnUIShowArgs(std::shared_ptr<FullPlayerInfo> record) {
    info = std::move(record);
    if (!info) {
        Log::Error("Player Info Is Null.");
        return;
    }
    nowAvatar = RecordAvatar();
    inputField->SetText(info->Name);
    nowCountry = info->Country;
    ShowFlag();
    for (AvatarItem* item : avatarItems) item->SetData(item->Index, item->Index == nowAvatar);
}

void UserEditDialog::ShowFlag() {
    // The fallback to flag 0 is for display only. nowCountry keeps the value from the record, so
    // an out-of-range country still compares as unchanged on saving.
    int flag = nowCountry >= 0 && nowCountry < Defines::NationalFlags ? nowCountry : 0;
    imgCountry->SetSprite("Flag", std::to_string(flag));
}

// An emptied field gets a name back: the local profile's if there is a player module, else the one
// in the opened record.
void UserEditDialog::OnNameEndEdit(const std::string& text) {
    if (!text.empty()) return;
    PlayerModule* p = Player();
    inputField->SetText(p ? p->Me().Name : (info ? info->Name : std::string()));
}

void UserEditDialog::OnAvatarSelected(int index) {
    if (index == nowAvatar) {
        nowAvatar = RecordAvatar();
        return;
    }
    // The clicked cell has already marked itself, so only the previous choice has to be cleared.
    // With nowAvatar 3 and a click on 5, cell 3 loses its mark and nowAvatar becomes 5.
    for (AvatarItem* item : avatarItems)
        if (item->Index == nowAvatar) item->UnSelected();
    nowAvatar = index;
}

void UserEditDialog::OnCountryClick() {
    if (!info) return;
    // The picker may answer after this dialog's node is gone. The lambda tests self before it
    // touches any member.
    NodeRef self(GetNode());
    SelectCountryDialog::Show(*info, [self, this](int index) {
        if (!self.IsAlive()) return;
        nowCountry = index;
        ShowFlag();
    });
}

void UserEditDialog::OnSaveClick() {
    if (!info) return;
    std::string name = inputField->GetText();
    bool avatarSame = nowAvatar == RecordAvatar();
    // With nothing changed the dialog closes without a request.
    if (name == info->Name && nowCountry == info->Country && avatarSame) {
        if (ModMenu::Ins) ModMenu::Ins->Back(true);
        return;
    }
    NetworkModule* net = Client::Ins ? Client::Ins->Get<NetworkModule>(ModuleSlot::Network) : nullptr;
    if (!net) return;
    // A linked picture the player did not replace is sent as the placeholder number the server
    // accepts only when it is a built-in one; keep the first built-in then.
    int avatar = nowAvatar > 0 ? nowAvatar : Defines::Avatars[0];
    int country = nowCountry;
    JObjectPtr p = JObject::New();
    p->Add("name", name);
    p->Add("avatar", avatar);
    p->Add("country", country);
    NodeRef self(GetNode());
    // The callback works on this copy and on the values sent, because info and the fields may have
    // changed, or the dialog may be gone, by the time the answer comes.
    FullPlayerInfo before = *info;
    net->Req(std::string(Actions::UserEditInfo), p, true, [self, before, name, avatar, country](const RPCResp& r) {
        if (!r.Success()) return;  // the session showed why; the editor keeps the choices
        if (PlayerModule* pm = Player()) {
            PlayerInfo& me = pm->Me();
            // The logged-in player may have changed while the request ran; the new values are
            // written only to the profile they were chosen for.
            if (before.ID == me.ID) {
                // Counted against the profile the player edited: a login answered meanwhile may
                // already have brought the new values into Me.
                if (name != before.Name) Stat("改昵称");
                if (!(before.Avatar && before.Avatar->IsNumber() && before.Avatar->OptInt(0) == avatar)) Stat("改头像");
                if (country != before.Country) Stat("改国旗");
                me.Name = name;
                me.Avatar = JInt::New(avatar);
                me.Country = country;
                pm->SaveMyInfo();
            }
        }
        // Done whether or not the editor is still open, since the board outside it may show the
        // old values.
        if (MainBoard::Ins) MainBoard::Ins->Refresh();
        // Closed by the player while the answer was on its way: nothing of the stack is closed for it.
        bool stillOpen = self.IsAlive() && self->ActiveInHierarchy() && UserEditDialog::Ins &&
                         UserEditDialog::Ins->GetNode() == self.Get();
        if (stillOpen && ModMenu::Ins) ModMenu::Ins->Back(true);
    });
}

}  // namespace ludo
