/*
 * Runs AdManager inside a whole TestApp and compares the calls it makes on a recording SDK, then
 * tests LocalBannerSdk directly. Doubles supplies the recording services and captures the log. The
 * recording SDK fires nothing itself, so a test plays the SDK's part by calling the stored
 * handlers by hand.
 */
#include "ads/ad_manager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/test_app.h"
#include "platform/local_banner_sdk.h"
#include "platform/log.h"
#include "storage/save_menu.h"
#include "ui/animation_menu.h"
#include "ui/color_menu.h"
#include "ui/new_image_menu.h"

namespace bw {
namespace {

using testing::AppOptions;
using testing::TestApp;

// Records every call the ad manager makes, and answers like the local banner.
class RecordingSdk : public AdSdk {
public:
    // One list for all methods, so a comparison checks the order of calls as well as their
    // content.
    std::vector<std::string> calls;
    std::function<void()> initialized;
    std::function<void(const std::string&)> failed;

    void Initialize(const std::string& key, const std::vector<std::string>& units) override {
        // Only the first unit is recorded, as in "init 7c0d2b9f4 banner"; the empty check avoids
        // reading past an empty list.
        calls.push_back("init " + key + " " + (units.empty() ? "" : units[0]));
    }
    void OnInitialized(std::function<void()> h) override {
        calls.push_back("subscribe ready");
        initialized = std::move(h);
    }
    void OnBannerLoadFailed(std::function<void(const std::string&)> h) override {
        calls.push_back("subscribe failed");
        failed = std::move(h);
    }
    void LoadBanner(bool top) override { calls.push_back(top ? "load top" : "load bottom"); }
    void ShowBanner() override { calls.push_back("show"); }
    void HideBanner() override { calls.push_back("hide"); }
    void SetPaused(bool p) override { calls.push_back(p ? "pause" : "resume"); }
};

// Answers each check with the preset flag. A request is only recorded and does not change that
// flag.
class RecordingPermissions : public Permissions {
public:
    bool granted = false;
    std::vector<std::string> checked, requested;
    bool IsGranted(const std::string& p) override {
        checked.push_back(p);
        return granted;
    }
    void Request(const std::string& p) override { requested.push_back(p); }
};

// Test doubles and the log, installed before the scene is made.
struct Doubles {
    // Services gets a second reference to the same object, so a test can read the calls while the
    // app runs.
    std::shared_ptr<RecordingSdk> sdk = std::make_shared<RecordingSdk>();
    std::shared_ptr<RecordingPermissions> permissions = std::make_shared<RecordingPermissions>();
    std::vector<std::string> log;
    Log::Sink old;
    Doubles() {
        // The sink captures this object, so Doubles is declared before TestApp: it is then
        // destroyed last and still there for lines logged during shutdown.
        old = Log::SetSink([this](std::string_view l) { log.emplace_back(l); });
    }
    ~Doubles() { Log::SetSink(old); }
    AppOptions Options(Int2 screen, bool ads) {
        AppOptions o{screen, false, ads};
        o.services = [this](Services& s) {
            s.ads = sdk;
            s.permissions = permissions;
        };
        return o;
    }
};

TEST(AdManagerTest, WithAdsOffOnlyThePauseStateReachesTheSdk) {
    Doubles d;
    TestApp app(d.Options({1200, 1600}, false));
    app.Settle();
    app.editor().OpenMenu(app.scene().saveMenu);
    // Opening a menu that is already open closes it, so the pair covers both the opening and the
    // closing path.
    app.editor().OpenMenu(app.scene().saveMenu);
    AdManager::instance->ShowAd();
    AdManager::instance->HideAd();
    app.engine().SetPaused(true);
    app.engine().SetPaused(false);
    EXPECT_EQ(d.sdk->calls, (std::vector<std::string>{"pause", "resume"}));
}

TEST(AdManagerTest, TallScreenKeepsTheBannerShownThroughout) {
    Doubles d;
    TestApp app(d.Options({1080, 1920}, true));
    // Nothing is loaded yet: the banner waits for the ready event, which the test sends next.
    EXPECT_EQ(d.sdk->calls, (std::vector<std::string>{"subscribe ready", "subscribe failed",
                                                      "init 7c0d2b9f4 banner"}));
    d.sdk->initialized();
    app.editor().OpenMenu(app.scene().saveMenu);
    app.editor().OpenMenu(app.scene().saveMenu);
    app.Frames(5);
    EXPECT_EQ(d.sdk->calls.back(), "load top") << "nothing hides or shows it afterwards";
}

TEST(AdManagerTest, ShortScreenHidesTheBannerAndShowsItOnlyForThreeMenus) {
    Doubles d;
    // At 1200 by 1600 the height is 1.33 times the width, against 1.78 for the 1080 by 1920 screen
    // above; here the editor sets hideAds.
    TestApp app(d.Options({1200, 1600}, true));
    d.sdk->initialized();
    EXPECT_EQ(d.sdk->calls.back(), "hide") << "hidden right after loading";
    // Drops the start-up calls, so the list below holds only what the menus cause.
    d.sdk->calls.clear();
    PixelEditor& e = app.editor();
    e.OpenMenu(app.scene().saveMenu);
    e.OpenMenu(app.scene().saveMenu);
    e.OpenMenu(app.scene().newImageMenu);
    e.OpenMenu(app.scene().animationMenu);  // closes the new image menu first
    e.OpenMenu(app.scene().colorMenu);      // closes the animation menu; shows nothing itself
    e.OpenMenu(app.scene().colorMenu);
    // The save menu gives show and hide. The new image menu gives show, and the animation menu
    // closes it (hide) before its own show. The colour menu closes that one (hide) and adds
    // nothing when it opens or closes.
    EXPECT_EQ(d.sdk->calls,
              (std::vector<std::string>{"show", "hide", "show", "hide", "show", "hide"}));
}

TEST(AdManagerTest, LoadFailureIsLoggedOnceWithoutRetry) {
    Doubles d;
    TestApp app(d.Options({1080, 2400}, true));
    d.sdk->initialized();
    d.sdk->calls.clear();
    d.sdk->failed("no fill");
    // Half a second of frames, giving a delayed retry time to appear.
    app.Frames(30);
    EXPECT_TRUE(d.sdk->calls.empty()) << "no retry";
    EXPECT_EQ(std::count(d.log.begin(), d.log.end(), "no fill"), 1);
}

TEST(AdManagerTest, MalformedKeyIsRefusedWithoutStartingTheSdk) {
    // In turn: capital letters, 8 characters, 10 characters, a "g" outside the hexadecimal range,
    // and an empty key.
    for (std::string key : {"7C0D2B9F4", "7c0d2b9f", "7c0d2b9f4a", "7c0d2b9g4", ""}) {
        Doubles d;
        // Built with ads off so that Awake does not start the SDK with the app's own key; the test
        // then sets the bad key and calls Initialize itself.
        TestApp app(d.Options({1080, 2400}, false));
        AdManager::instance->enableAds = true;
        AdManager::instance->appKey = key;
        // Start has already logged a permission name by now, which would spoil the count of one
        // line.
        d.log.clear();
        AdManager::instance->Initialize();
        AdManager::instance->ShowAd();
        EXPECT_TRUE(d.sdk->calls.empty()) << key;
        ASSERT_EQ(d.log.size(), 1u) << key;
        EXPECT_NE(d.log[0].find("9 lowercase hexadecimal"), std::string::npos);
        // Searching for an empty string succeeds at position 0, so this check would fail for the
        // empty key.
        if (!key.empty()) {
            EXPECT_EQ(d.log[0].find(key), std::string::npos) << "the key is not logged";
        }
    }
    EXPECT_TRUE(AdManager::IsValidAppKey("7c0d2b9f4"));
}

TEST(AdManagerTest, SecondAdManagerRemovesItself) {
    TestApp app;
    AdManager* first = AdManager::instance;
    auto* other = app.engine().root().Add<Widget>("other.ads");
    other->AddComponent<AdManager>();  // wakes at once: the scene is up
    EXPECT_EQ(AdManager::instance, first);
    EXPECT_TRUE(other->destroyed());
    // One more frame lets any delayed removal finish, showing that the duplicate's end does not
    // clear the instance either.
    app.Frames(1);
    EXPECT_EQ(AdManager::instance, first);
}

TEST(AdManagerTest, PermissionIsRequestedOnceHalfASecondAfterStartWhenNotGranted) {
    for (bool granted : {false, true}) {
        Doubles d;
        d.permissions->granted = granted;
        TestApp app(d.Options({1080, 2400}, false));
        // The check happens whether or not the permission is granted; only the request depends on
        // the answer.
        EXPECT_EQ(d.permissions->checked, std::vector<std::string>{AdManager::kReadMediaImages});
        ASSERT_FALSE(d.log.empty());
        EXPECT_EQ(d.log[0], AdManager::kReadExternalStorage);
        app.Frames(29);  // 0.483 s
        EXPECT_TRUE(d.permissions->requested.empty());
        app.Frames(1);  // 0.5 s
        auto expected = granted ? std::vector<std::string>{}
                                : std::vector<std::string>{AdManager::kReadMediaImages};
        EXPECT_EQ(d.permissions->requested, expected);
        // Two more seconds at 60 frames a second.
        app.Frames(120);
        EXPECT_EQ(d.permissions->requested, expected) << "only once";
    }
}

TEST(LocalBannerTest, ReportsReadinessInALaterFrameAndDrawsAtTheTop) {
    TestApp app({{1080, 2400}, false, false});
    // Declared after the app, so it is destroyed before it.
    LocalBannerSdk sdk;
    bool ready = false;
    sdk.OnInitialized([&] { ready = true; });
    sdk.Initialize("7c0d2b9f4", {"banner"});
    // AdManager relies on this delay: its started flag is set only after Initialize returns, and
    // the ready handler may need to hide the banner.
    EXPECT_FALSE(ready) << "not on the caller's stack";
    app.Frames(1);
    EXPECT_TRUE(ready);
    sdk.LoadBanner(true);
    EXPECT_FALSE(sdk.bannerVisible());
    app.Frames(1);
    // A fatal check, because the banner is dereferenced on the next line.
    ASSERT_TRUE(sdk.bannerVisible());
    Rect r = sdk.banner()->screenRect();
    // Y grows upwards, so a banner at the top has its upper edge at the root's full height.
    EXPECT_NEAR(r.max.y, app.engine().root().size().y, 0.01f);
    sdk.HideBanner();
    EXPECT_FALSE(sdk.bannerVisible());
    sdk.ShowBanner();
    EXPECT_TRUE(sdk.bannerVisible());
}

TEST(LocalBannerTest, FailureModeReportsAnErrorAndShowsNothing) {
    TestApp app({{1080, 2400}, false, false});
    // The flag selects the failure mode, the same one the desktop services set from the
    // environment.
    LocalBannerSdk sdk(true);
    std::string error;
    sdk.OnBannerLoadFailed([&](const std::string& e) { error = e; });
    sdk.LoadBanner(true);
    app.Frames(1);
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(sdk.bannerVisible());
}

}  // namespace
}  // namespace bw
