#pragma once
// The only door to advertisements: banners, interstitials and rewarded videos, asked of the native
// layer. Interstitials are dropped for players who bought the removal of advertisements:
//
//     auto* ads = Client::Ins->Get<AdsModule>(ModuleSlot::Ads);
//     ads->ShowInter("GameOver", nullptr, nullptr);  // nothing at all for a VIP player
//     if (ads->IsVideoReady("")) ads->ShowVideo("Default", onStart, onFinish);
//
// Banners are not suppressed here: the callers that show them check the player first.
#include <functional>
#include <string>

#include "foundation/host/BaseModule.h"
#include "platform/native/NativeDelegate.h"

namespace ludo {

class NativeModule;

class AdsModule : public BaseModule {
public:
    // Whether the local player has bought the removal of advertisements; asked at each interstitial,
    // since a purchase or a login can change it at any time.
    using VipCheck = std::function<bool()>;

    explicit AdsModule(VipCheck isVip = nullptr) : isVip_(std::move(isVip)) {}

    // Completes first, then asks the native layer to start its advertising, so the modules after
    // this one are not held up by it.
    void Init(Callback cb) override;

    void ShowBanner(const std::string& placement);
    void HideBanner();
    bool IsVideoReady(const std::string& placement);
    void ShowVideo(const std::string& placement, NativeCallback start, NativeCallback finish);
    // Nothing happens, and neither callback runs, for a VIP player or without a client host.
    void ShowInter(const std::string& placement, NativeCallback start, NativeCallback finish);

    // The host's module, or nullptr when there is no host or it has none.
    static AdsModule* Get();

private:
    NativeModule* Native() const;
    VipCheck isVip_;
};

}  // namespace ludo
