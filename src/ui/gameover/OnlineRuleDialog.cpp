/*
 * Shows the online rules as two pages that slide sideways into each other, with one arrow visible
 * at a time. Each showing starts on the first page; the arrows then swap the title, the buttons
 * and the direction of the tween, with secondPage recording where the player is.
 * RegisterGameOverBehaviours, also here, makes the end-of-game and chat components known by name,
 * and has to run before a layout that uses those names is loaded.
 */
#include "ui/gameover/OnlineRuleDialog.h"

#include "engine/Layout.h"
#include "engine/UI.h"
#include "foundation/log/Log.h"
#include "ui/chat/ChatDialog.h"
#include "ui/gameover/OnlineGameOverDialog.h"
#include "ui/gameover/RematchDialog.h"
#include "ui/localization/LocalizedUtil.h"
#include "ui/start/ModMenu.h"

namespace ludo {

UIGroupPtr OnlineRuleDialog::Show() {
    if (!ModMenu::Ins) {
        Log::Error("OnlineRuleDialog: no screen stack to open on");
        return nullptr;
    }
    return ModMenu::Ins->Overlay(UINames, {});
}

void OnlineRuleDialog::Configure(Props& props) {
    goLeftBtn = props.Get<Button>("goLeftBtn");
    goRightBtn = props.Get<Button>("goRightBtn");
    txtTitle = props.Get<Text>("txtTitle");
    tweenPosition = props.Get<TweenAnimation>("tweenPosition");
    // The tween is optional: without it the title and arrows still change, only the slide is
    // missing.
    if (!goLeftBtn || !goRightBtn || !txtTitle)
        props.Fail("OnlineRuleDialog needs goLeftBtn, goRightBtn and txtTitle");
}

void OnlineRuleDialog::Awake() {
    goLeftBtn->AddListener([this] { OnLeftClick(); });
    goRightBtn->AddListener([this] { OnRightClick(); });
}

void OnlineRuleDialog::OnUIShow(const UIArgs& args) {
    SingleUiBehaviour<OnlineRuleDialog>::OnUIShow(args);
    // The dialog may have been left on the second page. Rewind puts the tween at its start
    // directly, where PlayBackwards would show the slide while opening.
    secondPage = false;
    if (tweenPosition) tweenPosition->Rewind();
    goLeftBtn->GetNode()->SetActive(false);
    goRightBtn->GetNode()->SetActive(true);
    txtTitle->SetText(LocalizedUtil::T("UI_ONLINERULEDIALOG"));
}

void OnlineRuleDialog::OnRightClick() {
    secondPage = true;
    goLeftBtn->GetNode()->SetActive(true);
    goRightBtn->GetNode()->SetActive(false);
    txtTitle->SetText(LocalizedUtil::T("UI_ONLINERULEDIALOG_1"));
    if (tweenPosition) tweenPosition->PlayForward();
}

void OnlineRuleDialog::OnLeftClick() {
    secondPage = false;
    goLeftBtn->GetNode()->SetActive(false);
    goRightBtn->GetNode()->SetActive(true);
    txtTitle->SetText(LocalizedUtil::T("UI_ONLINERULEDIALOG"));
    if (tweenPosition) tweenPosition->PlayBackwards();
}

void RegisterGameOverBehaviours() {
    RegisterChatBehaviours();
    // One name stands for all three below, which are registered together, so a repeated call stops
    // here. A component added to this group must go after this line too.
    if (IsBehaviourRegistered("OnlineGameOverDialog")) return;
    RegisterBehaviour("OnlineGameOverDialog", [] { return std::make_unique<OnlineGameOverDialog>(); });
    RegisterBehaviour("RematchDialog", [] { return std::make_unique<RematchDialog>(); });
    RegisterBehaviour("OnlineRuleDialog", [] { return std::make_unique<OnlineRuleDialog>(); });
}

}  // namespace ludo
