// The program in a web page: the same scene as on the desktop, on the page's canvas, with the
// data folder kept in IndexedDB and the browser's file chooser standing in for device storage.
#include <emscripten.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "app/scene.h"
#include "app/script.h"
#include "editor/pixel_editor.h"
#include "platform/desktop_services.h"
#include "platform/event_system.h"
#include "platform/local_banner_sdk.h"
#include "platform/log.h"
#include "platform/services.h"
#include "platform/web/browser_file_system.h"
#include "platform/web/file_chooser.h"
#include "platform/web/page.h"
#include "platform/web/web_window.h"
#include "platform/widgets.h"
#include "storage/file_menu.h"
#include "storage/save_load.h"

namespace bw {
namespace {

// A new canvas size must hold this long before the scene is rebuilt for it, so a rotation or a
// dragged window edge rebuilds once, not on every step.
constexpr double kSettleMs = 250;

class WebApp {
public:
    WebApp(std::unique_ptr<WebWindow> window, bool touch)
        : window_(std::move(window)), touch_(touch) {
        config_.touchControls = touch;
        config_.enableAds = true;
        config_.adAppKey = kDefaultAdAppKey;
        BuildFor(window_->screen());
    }

    void Frame() {
        FollowCanvas();
        window_->Frame(touch_);
    }

    std::string Widgets() { return engine_ ? DumpWidgets(engine_->root()) : std::string(); }

private:
    // Builds the scene for a screen; with a workspace, the work of the scene before goes on in
    // it, its history included.
    void BuildFor(Int2 screen, std::shared_ptr<Workspace> work = nullptr) {
        engine_ = std::make_unique<Engine>(Engine::Config{screen, 60, touch_});
        scene_ = BuildScene(*engine_, config_);
        if (work && scene_.editor) scene_.editor->AdoptWorkspace(std::move(work));
        engine_->StartScene();
        if (!chooser_) {
            chooser_ = std::make_unique<FileChooser>(Services::Get().files, SaveLoad::externalPath,
                                                     FileMenu::kMaxPictureSide);
        }
        OfferChooser();
        window_->Attach(engine_.get());
    }

    // On the web the device's storage is what the user picks in the browser's file chooser:
    // the file browser's external button opens it and lists the picked files when they come.
    void OfferChooser() {
        auto* external = dynamic_cast<Button*>(engine_->root().Find("files.external"));
        if (!external || !scene_.fileMenu) return;
        external->onClick = [this] {
            scene_.fileMenu->GoToExternal();
            chooser_->Open([this] {
                FileMenu* menu = scene_.fileMenu;
                if (menu && menu->widget()->activeInHierarchy()) menu->GoToExternal();
            });
        };
    }

    // The screen is the canvas: after a rotation or resize the scene is built again for the new
    // size, as the layouts are chosen and laid out for one screen. The work comes along.
    void FollowCanvas() {
        Int2 want = window_->CanvasPixels();
        want = {std::clamp(want.x, 160, 8192), std::clamp(want.y, 160, 8192)};
        double now = emscripten_get_now();
        if (want == window_->screen()) {
            settling_ = false;
            return;
        }
        if (!settling_ || want != settlingTo_) {
            settling_ = true;
            settlingTo_ = want;
            settlingSince_ = now;
            return;
        }
        // Never under the user's typing: a phone's keyboard may resize the page.
        if (now - settlingSince_ < kSettleMs || engine_->events().wantsTextInput()) return;
        settling_ = false;

        // Whatever keeps the work across a pause writes it now.
        engine_->SetPaused(true);
        std::shared_ptr<Workspace> work = scene_.editor ? scene_.editor->workspace() : nullptr;
        window_->Attach(nullptr);
        scene_ = Scene{};
        engine_.reset();
        window_->Resize(want);
        BuildFor(want, std::move(work));
    }

    std::unique_ptr<WebWindow> window_;
    bool touch_;
    SceneConfig config_;
    std::unique_ptr<Engine> engine_;
    Scene scene_;
    std::unique_ptr<FileChooser> chooser_;
    bool settling_ = false;
    Int2 settlingTo_;
    double settlingSince_ = 0;
};

std::unique_ptr<WebApp>& App() {
    static std::unique_ptr<WebApp> app;
    return app;
}

void InstallWebServices() {
    const std::string data = page::kDataFolder;
    const std::string album = data + "/Brackwen";
    Services s;
    s.isAndroid = false;
    s.persistentDataPath = data;
    s.files = std::make_shared<BrowserFileSystem>(std::make_shared<DesktopFileSystem>(), album,
                                                  std::make_shared<page::PageStorage>());
    s.gallery = std::make_shared<DesktopGallery>(album, s.files);
    s.permissions = std::make_shared<DesktopPermissions>();
    s.ads = std::make_shared<LocalBannerSdk>(false);
    Services::Install(std::move(s));
}

void RunFrame() {
    if (App()) App()->Frame();
}

}  // namespace
}  // namespace bw

extern "C" EMSCRIPTEN_KEEPALIVE const char* brackwen_web_widgets() {
    static std::string text;
    text = bw::App() ? bw::App()->Widgets() : std::string();
    return text.c_str();
}

int main() {
    bw::InstallWebServices();
    auto window = bw::WebWindow::Open();
    if (!window) {
        bw::Log::Write("Brackwen cannot start: " + window.error().message);
        return 1;
    }
    bw::App() = std::make_unique<bw::WebApp>(std::move(*window), bw::page::HasTouch());
    // The browser calls each frame and gets control back after it.
    emscripten_set_main_loop(bw::RunFrame, 0, false);
    return 0;
}
