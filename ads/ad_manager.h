#pragma once

#include <string>

#include "platform/engine.h"

namespace bw {

// Drives the banner-ad SDK and asks once at start for the permission to read pictures.
class AdManager : public Component {
public:
    ~AdManager() override;

    static AdManager* instance;

    void Awake() override;
    void Start() override;
    void OnApplicationPause(bool paused) override;

    void Initialize();
    void SdkInitializationCompletedEvent();
    void BannerOnAdLoadFailedEvent(const std::string& error);
    void ShowAd();
    void HideAd();
    Task RequestStorageAccess();

    bool enableAds = false;
    // The SDK's application key, from the settings.
    std::string appKey;
};

}  // namespace bw
