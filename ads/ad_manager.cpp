/*
 * Starts the banner SDK found in Services once the key has the right form, then acts on the events
 * it sends back. Awake claims the shared instance and leads to Initialize, whose ready event loads
 * the banner and hides it again if the editor wants no ads. Showing and hiding do nothing until
 * that start has gone through. The picture permission takes a separate path: Start checks it and a
 * delayed task asks for it.
 */
#include "ads/ad_manager.h"

#include "editor/pixel_editor.h"
#include "platform/log.h"
#include "platform/services.h"

namespace bw {

AdManager* AdManager::instance = nullptr;

AdManager::~AdManager() {
    // A duplicate that removes itself must leave the first manager registered, so only the
    // registered one clears the pointer.
    if (instance == this) instance = nullptr;
}

bool AdManager::IsValidAppKey(const std::string& key) {
    if (key.size() != 9) return false;
    for (char c : key)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    return true;
}

void AdManager::Awake() {
    if (instance && instance != this) {
        widget()->Destroy();
        return;
    }
    instance = this;
    if (enableAds) Initialize();
}

void AdManager::Initialize() {
    AdSdk* sdk = Services::Get().ads.get();
    if (!sdk) return;
    if (!IsValidAppKey(appKey)) {
        // The key is never written out: it is a credential, and a typo shows by its length.
        Log::Write(
            "Ads are off: the ad SDK's application key must be 9 lowercase hexadecimal "
            "characters (got " +
            std::to_string(appKey.size()) + " characters).");
        return;
    }
    // Both handlers are in place before the SDK starts, so an early event finds them.
    sdk->OnInitialized([this] { SdkInitializationCompletedEvent(); });
    sdk->OnBannerLoadFailed([this](const std::string& error) { BannerOnAdLoadFailedEvent(error); });
    sdk->Initialize(appKey, {"banner"});
    // The ready event has to arrive after this line: HideAd returns at once while the flag is
    // false, and the banner would stay up.
    sdkStarted_ = true;
}

void AdManager::SdkInitializationCompletedEvent() {
    AdSdk* sdk = Services::Get().ads.get();
    if (!sdk) return;
    sdk->LoadBanner(true);
    if (PixelEditor::instance && PixelEditor::instance->hideAds) HideAd();
}

void AdManager::BannerOnAdLoadFailedEvent(const std::string& error) {
    Log::Write(error);
}

void AdManager::ShowAd() {
    if (!enableAds || !sdkStarted_) return;
    if (AdSdk* sdk = Services::Get().ads.get()) sdk->ShowBanner();
}

void AdManager::HideAd() {
    if (!enableAds || !sdkStarted_) return;
    if (AdSdk* sdk = Services::Get().ads.get()) sdk->HideBanner();
}

void AdManager::OnApplicationPause(bool paused) {
    if (AdSdk* sdk = Services::Get().ads.get()) sdk->SetPaused(paused);
}

void AdManager::Start() {
    Log::Write(kReadExternalStorage);
    Permissions* p = Services::Get().permissions.get();
    if (p && !p->IsGranted(kReadMediaImages)) StartTask(RequestStorageAccess());
}

Task AdManager::RequestStorageAccess() {
    co_await WaitSeconds{0.5f};
    // The service is looked up again after the wait instead of holding a pointer across the
    // suspension.
    if (Permissions* p = Services::Get().permissions.get()) p->Request(kReadMediaImages);
}

}  // namespace bw
