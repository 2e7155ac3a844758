/*
 * Ties the names that layouts give for UI components to factories that build them, so a layout
 * loader can create a component knowing only its name. RegisterUiBehaviours first lets the
 * localisation, screen builder, audio, screen fit and board template code register itself, then
 * adds the list below through the Register helper. The only state is the global registry behind
 * RegisterBehaviour and IsBehaviourRegistered, which also records whether the list has been added.
 * Names must match the layouts exactly, since nothing at compile time links the two.
 */
#include "ui/start/UiBehaviours.h"

#include <memory>

#include "engine/Layout.h"
#include "game/ScreenBuilder.h"
#include "ui/audio/AudioManager.h"
#include "ui/dialogs/Black.h"
#include "ui/dialogs/CommonDialog.h"
#include "ui/dialogs/CommonTip.h"
#include "ui/dialogs/ConnectDialog.h"
#include "ui/dialogs/InputDialog.h"
#include "ui/dialogs/WaitTip.h"
#include "ui/fit/ScreenFit.h"
#include "ui/guide/GuideTip.h"
#include "ui/guide/SkipGuide.h"
#include "ui/localization/LocalizedTextLookup.h"
#include "ui/menu/MainBGManager.h"
#include "ui/menu/MainBoard.h"
#include "ui/menu/MoneyUI.h"
#include "ui/profile/PlayerIconItem.h"
#include "ui/profile/SelectCountryDialog.h"
#include "ui/profile/UserEditDialog.h"
#include "ui/profile/UserInfoDialog.h"
#include "ui/setup/ChooseRollDialog.h"
#include "ui/setup/ComputerEnterDialog.h"
#include "ui/setup/LocalEnterDialog.h"
#include "ui/setup/LocalEnterItem.h"
#include "ui/setup/RemoveItem.h"
#include "ui/setup/RemoveLocalDialog.h"
#include "ui/stack/ModTip.h"
#include "ui/start/GameBoard.h"
#include "ui/start/MenuBackBtn.h"
#include "ui/start/ModMenu.h"
#include "ui/start/NativeBackPress.h"
#include "ui/start/StartScreen.h"

namespace ludo {
namespace {
// The lambda captures nothing and makes a new T on each call, handing ownership to the caller. T
// therefore needs a constructor that takes no arguments.
template <class T>
void Register(const char* name) {
    RegisterBehaviour(name, [] { return std::make_unique<T>(); });
}
}  // namespace

void RegisterUiBehaviours() {
    RegisterLocalizationBehaviours();
    ScreenBuilder::RegisterBehaviours();
    RegisterAudioBehaviours();
    RegisterScreenFit();
    GameBoard::RegisterTemplate();
    // ModMenu is the first name in the list, so finding it means an earlier call has added the
    // list. The five calls above come before this test and run each time; a component added after
    // it is registered once.
    if (IsBehaviourRegistered("ModMenu")) return;
    Register<ModMenu>("ModMenu");
    Register<ModTip>("ModTip");
    Register<MenuBackBtn>("MenuBackBtn");
    Register<NativeBackPress>("NativeBackPress");
    Register<CommonDialog>("CommonDialog");
    Register<CommonTip>("CommonTip");
    Register<WaitTip>("WaitTip");
    Register<InputDialog>("InputDialog");
    Register<ConnectDialog>("ConnectDialog");
    Register<Black>("Black");
    Register<StartScreen>("StartScreen");
    Register<GuideTip>("GuideTip");
    Register<SkipGuide>("SkipGuide");
    Register<MainBoard>("MainBoard");
    Register<MoneyUI>("MoneyUI");
    Register<MainBGManager>("MainBGManager");
    Register<ComputerEnterDialog>("ComputerEnterDialog");
    Register<LocalEnterDialog>("LocalEnterDialog");
    Register<LocalEnterItem>("LocalEnterItem");
    Register<RemoveLocalDialog>("RemoveLocalDialog");
    Register<RemoveItem>("RemoveItem");
    Register<ChooseRollDialog>("ChooseRollDialog");
    Register<PlayerIconItem>("PlayerIconItem");
    Register<UserInfoDialog>("UserInfoDialog");
    Register<UserEditDialog>("UserEditDialog");
    Register<AvatarItem>("AvatarItem");
    Register<SelectCountryDialog>("SelectCountryDialog");
    Register<CountryItem>("CountryItem");
}

}  // namespace ludo
