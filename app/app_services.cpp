/*
 * Turns the parsed command-line options into the two things the app is built from: the installed
 * set of device services and the scene's settings. The screen size and density also set the
 * banner's height in layout units. The services must be installed before code that looks them up
 * runs.
 */
#include "app/app_services.h"

#include <SDL.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "app/screen_measure.h"
#include "platform/desktop_services.h"
#include "platform/local_banner_sdk.h"
#include "platform/render/ttf_text_measure.h"
#include "platform/services.h"

namespace bw {

Status InstallDesktopServices(const Options& o) {
    std::string data = o.dataDir;
    if (data.empty()) {
        char* pref = SDL_GetPrefPath("", "Brackwen");
        // Nothing has been installed at this point, so a failure leaves the current services as
        // they were.
        if (!pref) return Error{std::string("cannot find the data folder: ") + SDL_GetError()};
        data = pref;
        // SDL hands over ownership of the string, so it is freed once copied.
        SDL_free(pref);
    }
    // The file browser rebuilds parent folders from "/"-rooted pieces, so the root must be
    // absolute.
    std::error_code ec;
    std::filesystem::path absolute = std::filesystem::absolute(data, ec);
    // If the path cannot be made absolute, it is used as given.
    if (!ec) data = absolute.lexically_normal().string();
    // "/tmp/art/" becomes "/tmp/art", so joining the album name adds a single slash; a lone "/" is
    // kept.
    while (data.size() > 1 && data.back() == '/')
        data.pop_back();

    Services s;
    s.isAndroid = false;
    s.persistentDataPath = data;
    s.files = std::make_shared<DesktopFileSystem>();
    s.gallery = std::make_shared<DesktopGallery>(data + "/Brackwen");
    s.permissions = std::make_shared<DesktopPermissions>();
    // The local banner can be told to fail, to see the app without one.
    const char* fail = std::getenv("BRACKWEN_AD_FAIL");
    ScreenMeasure measure{o.screen, o.density};
    // Unset, empty or "0" means a working banner; any other value, even "false", makes it fail.
    s.ads = std::make_shared<LocalBannerSdk>(fail && *fail && std::string(fail) != "0",
                                             measure.bannerUnits());
    s.text = std::make_shared<TtfTextMeasure>();
    Services::Install(std::move(s));
    return {};
}

SceneConfig SceneConfigFrom(const Options& o) {
    SceneConfig c;
    c.touchControls = o.touch;
    c.enableAds = !o.noAds;
    c.adAppKey = o.adAppKey;
    c.density = o.density;
    return c;
}

}  // namespace bw
