/*
 * Connects the game-over logic to the running client, passing requests, coins, experience, events,
 * ads, sounds, screen changes and sharing on to the modules that handle them. The adapter keeps no
 * data of its own: it looks its targets up on every call, so it can be created before they exist
 * and outlast them. Most calls do nothing when their target is missing, but a request without a
 * session still gets a failed answer.
 */
#include <filesystem>

#include "economy/player/PlayerModule.h"
#include "engine/Engine.h"
#include "foundation/config/ClientConfig.h"
#include "foundation/config/Defines.h"
#include "foundation/host/Client.h"
#include "foundation/log/Log.h"
#include "foundation/prefs/PlayerPrefsAES.h"
#include "platform/ads/AdsModule.h"
#include "game/GameServices.h"
#include "game/Ludo.h"
#include "game/LudoRes.h"
#include "online/session/NetworkModule.h"
#include "platform/analytics/AnalytcsModule.h"
#include "platform/native/NativeModule.h"
#include "ui/dialogs/CommonTip.h"
#include "ui/gameover/GameOverServices.h"
#include "ui/gameover/RematchDialog.h"
#include "ui/localization/LocalizedUtil.h"
#include "ui/start/GameBoard.h"
#include "ui/start/ModMenu.h"
#include "ui/menu/MenuReturn.h"

namespace ludo {
namespace {

template <class T>
T* Module(ModuleSlot slot) {
    // Null covers both a client that is not up and a slot with nothing in it, so callers need a
    // single check.
    return Client::Ins ? Client::Ins->Get<T>(slot) : nullptr;
}

class AppServices : public GameOverServices {
public:
    void Req(const std::string& action, JObjectPtr param, bool block, OnRPCResp onDone) override {
        if (auto* net = Module<NetworkModule>(ModuleSlot::Network)) {
            net->Req(action, std::move(param), block, std::move(onDone), false);
            return;
        }
        Log::Error("no network session for " + action);
        // With no session the callback runs before Req returns, with a failed response marked as a
        // network error. A caller waiting for its answer is therefore not left hanging, but must
        // cope with being answered at once.
        if (onDone) {
            RPCResp failed(nullptr, std::string("no session"), JNone::New());
            failed.IsNetErr = true;
            onDone(failed);
        }
    }
    int64_t Coin() override { return PlayerModule::Coin(); }
    void AddExp(int exp) override {
        if (auto* player = Module<PlayerModule>(ModuleSlot::Player)) {
            // The gain is added in memory and saved straight away; with no player module it is
            // dropped.
            player->Me().Exp += exp;
            player->SaveMyInfo();
        }
    }
    void Event(const std::string& id) override {
        if (auto* a = Module<AnalytcsModule>(ModuleSlot::Analytcs)) a->Event(id, "", nullptr);
    }
    void SetValid() override {
        if (auto* a = Module<AnalytcsModule>(ModuleSlot::Analytcs)) a->SetValid();
    }
    void ShowInter(const std::string& placement) override {
        if (AdsModule* ads = AdsModule::Get()) ads->ShowInter(placement, nullptr, nullptr);
    }
    void PlaySfx(const std::string& clip) override { GameServices::Current().PlaySfx(clip); }
    bool IsGuiding() override { return GameServices::Current().IsGuiding(); }
    // In the encrypted store, where the lobby keeps the last chosen count.
    int OnlineGameMode() override { return PlayerPrefsAES::GetInt(Defines::SettingOnlineGameMode, 0); }
    // The coin offer screen comes with the store; until then the player is told plainly.
    void ShowCoinOffer() override { CommonTip::Show(LocalizedUtil::T("UI_MONEYUI_4")); }

    void BackToMenu() override {
        ReturnToMenu();
    }
    void BackToBoard() override {
        if (ModMenu::Ins) ModMenu::Ins->BackTo(GameBoard::Group, true);
    }
    void RestartLocalGame() override {
        // The screen goes back first, then the game restarts beneath it; the two checks are
        // independent, so one step runs even if the other has no target.
        if (ModMenu::Ins) ModMenu::Ins->Back(true);
        if (Ludo* ludo = Ludo::Ins()) ludo->RestartGame();
    }
    void OpenBoard(GameInfoPtr info, DeskInfoPtr desk) override { GameBoard::Show(std::move(info), std::move(desk)); }
    void ShowRematchLobby() override { RematchDialog::Show(); }
    void ShowMatching() override {
        Ludo* ludo = Ludo::Ins();
        if (ludo && ludo->Res && ludo->Res->goMatching) ludo->Res->goMatching->SetActive(true);
    }
    void ShowTip(const std::string& text) override { CommonTip::Show(text); }

    bool SupportShare() override { return Client::Ins && Client::Ins->Config && Client::Ins->Config->SupportShare; }
    void CaptureScreen(const std::string& path) override {
        // Failure is just logged, so the caller learns of success by looking for the file.
        Engine* e = ModMenu::Ins ? ModMenu::Ins->GetEngine() : nullptr;
        if (!e || !e->CaptureScreenshot(path)) Log::Error("screenshot not taken: " + path);
    }
    std::string PersistentDataPath() override { return Engine::PersistentDataPath(); }
    bool FileExists(const std::string& path) override {
        // The error_code overload reports a file system error as false instead of throwing, which
        // suits a check repeated every frame.
        std::error_code ec;
        return std::filesystem::exists(path, ec);
    }
    void Share(const std::string& text, const std::string& imagePath) override {
        auto* native = Module<NativeModule>(ModuleSlot::Native);
        if (!native) return;
        // Client::Ins needs no check here, as Module returns null without it. The configured
        // ShareURL wins over DefaultShareURL, and a missing config gives an empty link.
        const ClientConfig* c = Client::Ins->Config.get();
        std::string url = c ? c->ShareURL.value_or(c->DefaultShareURL) : std::string();
        native->Share(text, imagePath, url);
    }
    void SetAvatar(Node* image, const DeskPlayerInfo& who) override { GameServices::Current().SetAvatar(image, who.Avatar); }
};

}  // namespace

GameOverServices& AppGameOverServices() {
    // Built on the first call and kept until the program exits, so request callbacks may hold a
    // reference to it.
    static AppServices services;
    return services;
}

}  // namespace ludo
