#pragma once

#include <string>

#include "platform/engine.h"

namespace bw {

// Drives the banner-ad SDK and asks once at start for the permission to read pictures.
class AdManager : public Component {
public:
    ~AdManager() override;

    static AdManager* instance;

    // Makes this the single instance (a second one removes itself) and starts the SDK.
    void Awake() override;
    // Checks the picture-reading permission and asks for it once, half a second later.
    void Start() override;
    // Passes the pause state to the SDK, with or without ads.
    void OnApplicationPause(bool paused) override;

    void Initialize();
    void SdkInitializationCompletedEvent();
    void BannerOnAdLoadFailedEvent(const std::string& error);
    void ShowAd();
    void HideAd();
    Task RequestStorageAccess();

    // Whether a key is 9 lowercase hexadecimal characters, the SDK's form.
    static bool IsValidAppKey(const std::string& key);

    static constexpr const char* kReadMediaImages = "android.permission.READ_MEDIA_IMAGES";
    static constexpr const char* kReadExternalStorage = "android.permission.READ_EXTERNAL_STORAGE";

    bool enableAds = false;
    // The SDK's application key, from the settings.
    std::string appKey;

private:
    bool sdkStarted_ = false;
};

}  // namespace bw
