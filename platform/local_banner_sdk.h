#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/services.h"

namespace bw {

class Engine;
class PictureView;
class Widget;

// The desktop's banner-ad SDK: no network, a house banner for Brackwen drawn by the program at
// the top of the screen. Notifications arrive on the main thread in a later frame, as a real SDK's
// would. Told to fail, every banner load reports an error instead.
class LocalBannerSdk : public AdSdk {
public:
    // heightUnits: the banner's height in layout units; its width keeps the 320 × 50 shape.
    explicit LocalBannerSdk(bool failLoads = false, float heightUnits = kHeightUnits)
        : failLoads_(failLoads), heightUnits_(heightUnits > 0 ? heightUnits : kHeightUnits) {}
    ~LocalBannerSdk() override;

    void Initialize(const std::string& appKey, const std::vector<std::string>& adUnits) override;
    void OnInitialized(std::function<void()> handler) override {
        onInitialized_ = std::move(handler);
    }
    void OnBannerLoadFailed(std::function<void(const std::string&)> handler) override {
        onLoadFailed_ = std::move(handler);
    }
    void LoadBanner(bool top) override;
    void ShowBanner() override;
    void HideBanner() override;
    void SetPaused(bool paused) override { paused_ = paused; }

    bool paused() const { return paused_; }
    // The banner's widget once loaded (null before), for tests and screenshots.
    Widget* banner() const { return banner_; }
    bool bannerVisible() const;

    // Banner size in layout units by default: the standard 320 × 50 banner shape, scaled to the
    // screen.
    static constexpr float kHeightUnits = 90;
    static constexpr float kWidthUnits = kHeightUnits * 320 / 50;
    float heightUnits() const { return heightUnits_; }

private:
    void Post(std::function<void()> fn);
    void BuildBanner(bool top);

    bool failLoads_;
    float heightUnits_;
    bool paused_ = false;
    bool wantVisible_ = true;
    std::function<void()> onInitialized_;
    std::function<void(const std::string&)> onLoadFailed_;
    bool Current();
    Engine* engine_ = nullptr;  // the engine the widgets below belong to
    uint64_t engineSerial_ = 0;
    Widget* host_ = nullptr;  // carries the component that delivers notifications
    Widget* banner_ = nullptr;
};

}  // namespace bw
