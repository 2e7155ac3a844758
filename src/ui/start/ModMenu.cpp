#include "ui/start/ModMenu.h"

#include <exception>

#include "engine/Engine.h"
#include "foundation/host/Client.h"
#include "foundation/log/Log.h"
#include "game/GameServices.h"
#include "ui/audio/AudioManager.h"
#include "ui/dialogs/Black.h"
#include "ui/dialogs/WaitTip.h"
#include "ui/guide/GuideModule.h"
#include "ui/localization/LString.h"
#include "ui/localization/LocalizedDict.h"
#include "ui/localization/LocalizedTextLookup.h"
#include "ui/localization/Localization.h"
#include "ui/menu/MainBoard.h"
#include "ui/start/ShellGameServices.h"

namespace ludo {
namespace {

std::function<void()>& StartAction() {
    static std::function<void()> action;
    return action;
}

LocalizedTextLookup& TextLookupOfTables() {
    static LocalizedTextLookup lookup;
    return lookup;
}

}  // namespace

ModMenu::ModMenu() { WantUpdate(); }
ModMenu::~ModMenu() = default;

void ModMenu::SetStartAction(std::function<void()> action) { StartAction() = std::move(action); }

void ModMenu::Start() {
    Engine& engine = *GetEngine();
    Localization::Init(Localization::StartupLanguage());
    res_ = std::make_unique<LResources>(engine.GetResources());
    SetResources(res_.get());
    LString::Load_ZuvoText(*res_);
    LString::Load_ScriptText(*res_);
    LString::Load_UITemplateText(*res_);
    engine.SetTextLookup(&TextLookupOfTables());
    GameServices::Set(&ShellGameServices::Ins());
    // Sound comes with the first scene and stays for the whole run.
    if (!AudioManager::Ins()) {
        Result<AudioManager*> audio = AudioManager::Create(engine);
        if (audio) (*audio)->PlayRandomMusic();
        else Log::Error("no sound: " + audio.Error());
    }

    Client::SetRestartHooks({nullptr, [&engine] { engine.LoadScene("Menu"); }});
    pauseListener_ = engine.PauseChanged().Add([](bool pause) {
        if (Client::Ins) Client::Ins->OnApplicationPause(pause);
    });
    Client* client = nullptr;
    try {
        client = Client::Create();
    } catch (const std::exception& e) {
        // Offline play needs no host: the player still gets the first screen.
        Log::Error(std::string("the client host could not be created: ") + e.what());
    }
    if (!client) {
        ShowFirstScreen();
        return;
    }
    client->Init([this] { ShowFirstScreen(); });
}

void ModMenu::ShowFirstScreen() {
    auto action = std::move(StartAction());
    StartAction() = nullptr;
    // A game asked for on the command line takes the tutorial's place for this run.
    if (GuideModule* guide = GuideModule::Ins(); guide && action) guide->Held = true;
    MainBoard::Show();
    if (action) action();
}

void ModMenu::Update() {
    // Out of every callback of the host: hosts torn down since the last frame can go now.
    Client::ReleaseDestroyed();
    if (GetEngine()->GetInput().GetKeyDown(Key::Back)) HandleBackKey();
    // Keys are blocked with the pointer while a request waits or the screen fades.
    if (!WaitTip::IsShowing() && !Black::IsFading()) UpdateKeyFocus();
}

void ModMenu::HandleBackKey() {
    // Input is blocked while a request waits or the screen fades: so is the back key.
    if (WaitTip::IsShowing() || Black::IsFading()) return;
    UIGroupPtr top = TopGroup();
    if (!top) return;
    for (auto it = top->Items.rbegin(); it != top->Items.rend(); ++it) {
        Node* n = it->Instance.Get();
        if (!n || !n->ActiveInHierarchy()) continue;
        std::vector<IUIBackKey*> receivers;
        n->GetComponentsInChildren<IUIBackKey>(receivers);
        for (IUIBackKey* r : receivers)
            if (r->OnUIBackKey()) return;
    }
    if (GroupCount() > 1) Back(true);
}

void ModMenu::OnDestroy() {
    if (Engine* e = GetEngine()) e->PauseChanged().Remove(pauseListener_);
    UIModOf<ModMenu>::OnDestroy();
    LocalizedDict::Ins().UnLoad();
}

}  // namespace ludo
