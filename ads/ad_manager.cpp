#include "ads/ad_manager.h"

namespace bw {

AdManager* AdManager::instance = nullptr;

AdManager::~AdManager() {
    if (instance == this) instance = nullptr;
}

void AdManager::Awake() {
    if (instance && instance != this) {
        widget()->Destroy();
        return;
    }
    instance = this;
}

void AdManager::Start() {}
void AdManager::OnApplicationPause(bool) {}
void AdManager::Initialize() {}
void AdManager::SdkInitializationCompletedEvent() {}
void AdManager::BannerOnAdLoadFailedEvent(const std::string&) {}
void AdManager::ShowAd() {}
void AdManager::HideAd() {}
Task AdManager::RequestStorageAccess() { co_return; }

}  // namespace bw
