#include "platform/local_banner_sdk.h"

#include <gtest/gtest.h>

#include <new>

#include "platform/engine.h"
#include "platform/widget.h"

namespace bw {
namespace {

// The scene can be built again in one run (the browser does so when the page is resized), and
// the new engine may well sit where the old one was freed: the SDK must not take the old
// engine's widgets for the new one's.
TEST(LocalBannerSdk, ANewEngineAtTheOldOnesAddressStartsAfresh) {
    alignas(Engine) unsigned char storage[sizeof(Engine)];
    LocalBannerSdk sdk;
    int ready = 0;
    sdk.OnInitialized([&] {
        ++ready;
        sdk.LoadBanner(true);
    });
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        auto* engine = new (storage) Engine({{1080, 2400}, 60, false});
        engine->StartScene();
        sdk.Initialize("7c0d2b9f4", {"banner"});
        for (int i = 0; i < 4; ++i)
            engine->RunFrame(1.0f / 60, {});
        EXPECT_EQ(ready, run + 1);
        ASSERT_NE(sdk.banner(), nullptr);
        EXPECT_TRUE(sdk.bannerVisible());
        EXPECT_EQ(engine->root().Find("banner.ad"), sdk.banner()) << "in this engine's tree";
        engine->~Engine();
        EXPECT_FALSE(sdk.bannerVisible()) << "gone with its engine";
    }
}

}  // namespace
}  // namespace bw
