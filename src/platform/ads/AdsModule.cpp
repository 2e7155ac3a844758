/*
 * Forwards advertising requests to the host's native module, looked up afresh on each call, so no
 * pointer to it is kept here. Without that module banners do nothing and a video counts as not
 * ready, while a video request still completes through its finish callback.
 */
#include "platform/ads/AdsModule.h"

#include "foundation/host/Client.h"
#include "foundation/log/Log.h"
#include "platform/native/NativeModule.h"

namespace ludo {

void AdsModule::Init(Callback cb) {
    if (cb) cb();
    if (NativeModule* n = Native()) n->InitAds();
}

NativeModule* AdsModule::Native() const {
    return Client::Ins ? Client::Ins->Get<NativeModule>(ModuleSlot::Native) : nullptr;
}

AdsModule* AdsModule::Get() { return Client::Ins ? Client::Ins->Get<AdsModule>(ModuleSlot::Ads) : nullptr; }

void AdsModule::ShowBanner(const std::string& placement) {
    if (NativeModule* n = Native()) n->ShowBannerAds(placement);
}

void AdsModule::HideBanner() {
    if (NativeModule* n = Native()) n->HideBannerAds();
}

bool AdsModule::IsVideoReady(const std::string& placement) {
    NativeModule* n = Native();
    return n && n->IsVideoAdsReady(placement);
}

void AdsModule::ShowVideo(const std::string& placement, NativeCallback start, NativeCallback finish) {
    if (NativeModule* n = Native()) {
        n->ShowVideoAds(placement, std::move(start), std::move(finish));
        return;
    }
    // A caller waiting for the outcome must still get one: no video, no reward.
    Log::Error("[Ads] no native layer for the video " + placement);
    // The start callback does not run on this path; finish alone gets a null result.
    if (finish) finish(nullptr);
}

void AdsModule::ShowInter(const std::string& placement, NativeCallback start, NativeCallback finish) {
    // An empty check counts as not VIP, so the request goes on to the native layer.
    if (!Client::Ins || (isVip_ && isVip_())) return;
    if (NativeModule* n = Native()) n->ShowInterAds(placement, std::move(start), std::move(finish));
}

}  // namespace ludo
