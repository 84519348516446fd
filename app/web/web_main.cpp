// The program in a web page: the same scene as on the desktop, on the page's canvas, with the
// data folder kept in IndexedDB and the browser's file chooser standing in for device storage.
#include <emscripten.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "app/scene.h"
#include "app/screen_measure.h"
#include "app/screen_state.h"
#include "app/script.h"
#include "app/take_over_bar.h"
#include "editor/pixel_editor.h"
#include "platform/desktop_services.h"
#include "platform/event_system.h"
#include "platform/local_banner_sdk.h"
#include "platform/log.h"
#include "platform/render/ttf_text_measure.h"
#include "platform/services.h"
#include "platform/text_fit.h"
#include "platform/web/browser_file_system.h"
#include "platform/web/file_chooser.h"
#include "platform/web/page.h"
#include "platform/web/web_window.h"
#include "platform/widgets.h"
#include "storage/file_menu.h"
#include "ui/menu.h"
#include "ui/notice.h"

namespace bw {
namespace {

// A new canvas size must hold this long before the scene is rebuilt for it, so a rotation or a
// dragged window edge rebuilds once, not on every step.
constexpr double kSettleMs = 250;

// Whether every control the scene shows lies on its screen. A screen too short for the
// controls at their size in dp (a phone on its side, a low desktop window) takes the layouts
// by its shape instead.
bool ControlsOnScreen(ScreenRoot& root) {
    const float k = root.pixelsPerUnit();
    const float w = static_cast<float>(root.screenPixels().x);
    const float h = static_cast<float>(root.screenPixels().y);
    bool inside = true;
    root.ForEach([&](Widget& widget) {
        if (!inside || !dynamic_cast<Button*>(&widget) || !widget.activeInHierarchy()) return;
        Rect r = widget.screenRect();
        inside = r.min.x * k > -1 && r.min.y * k > -1 && r.max.x * k < w + 1 && r.max.y * k < h + 1;
    });
    return inside;
}

std::string FormatDensity(float density) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", density);
    return text;
}

class WebApp {
public:
    WebApp(std::unique_ptr<WebWindow> window, bool touch)
        : window_(std::move(window)),
          touch_(touch),
          density_(std::clamp(page::DevicePixelRatio(), kMinDensity, kMaxDensity)) {
        config_.touchControls = touch;
        config_.enableAds = true;
        config_.adAppKey = kDefaultAdAppKey;
        BuildFor(window_->screen());
    }

    // One turn of the page's loop: the seconds until the next is due, or -1 at rest. `news`:
    // the page heard of something between frames (storage, picked files, another tab).
    double Turn(bool news) {
        if (news) window_->WantFrame();
        FollowCanvas();
        FollowStorage();
        window_->Step(touch_);
        PixelEditor* editor = scene_.editor;
        page::SetBackCloses(editor && editor->openMenu && editor->openMenu->isOpen());
        double due = window_->SecondsUntilDue();
        if (settling_)
            due = std::min(due, std::max(0.0, (settlingSince_ + kSettleMs - Now()) / 1000.0));
        return due == Engine::kNever ? -1 : due;
    }

    std::string Widgets() { return engine_ ? DumpWidgets(engine_->root()) : std::string(); }
    // The text a named label or field shows, for tests.
    std::string TextOf(const std::string& name) {
        Widget* w = engine_ ? engine_->root().Find(name) : nullptr;
        if (auto* label = dynamic_cast<Label*>(w)) return label->text;
        if (auto* field = dynamic_cast<TextField*>(w)) return field->text();
        return {};
    }
    // The field being typed into, for tests: its name, caret and text, a line each.
    std::string Focus() {
        auto* field = engine_ ? dynamic_cast<TextField*>(engine_->events().focused()) : nullptr;
        if (!field || !engine_->events().wantsTextInput()) return {};
        return field->name() + "\n" + std::to_string(field->caret()) + "\n" + field->text();
    }

private:
    static double Now() { return emscripten_get_now(); }

    void Build(Int2 screen, float density) {
        scene_ = Scene{};
        engine_.reset();
        engine_ = std::make_unique<Engine>(Engine::Config{screen, 60, touch_});
        // The banner is sized for the screen it shows on.
        Services::Get().ads =
            std::make_shared<LocalBannerSdk>(false, ScreenMeasure{screen, density}.bannerUnits());
        config_.density = density;
        scene_ = BuildScene(*engine_, config_);
    }

    // Builds the scene for a screen; with a workspace, the work of the scene before goes on in
    // it, its history included.
    void BuildFor(Int2 screen, std::shared_ptr<Workspace> work = nullptr) {
        Build(screen, density_);
        if (!ControlsOnScreen(engine_->root())) {
            Log::Write("The controls at " + FormatDensity(density_) +
                       " pixels per dp do not fit a " + std::to_string(screen.x) + " x " +
                       std::to_string(screen.y) + " screen: laid out by its shape");
            Build(screen, 0);
        }
        takeOverBar_ = BuildTakeOverBar(engine_->root(), ScreenMeasure{screen, config_.density},
                                        [] { page::TakeOver(); });
        if (work && scene_.editor) scene_.editor->AdoptWorkspace(std::move(work));
        engine_->StartScene();
        if (!chooser_) {
            chooser_ = std::make_unique<FileChooser>(Services::Get().files, page::kPickedFolder,
                                                     FileMenu::kMaxPictureSide);
        }
        OfferChooser();
        window_->Attach(engine_.get());
    }

    // On the web the device's storage is what the user picks in the browser's file chooser: the
    // file browser's external button opens it, and the picked pictures are imported at once.
    void OfferChooser() {
        auto* external = dynamic_cast<Button*>(engine_->root().Find("files.external"));
        if (!external || !scene_.fileMenu) return;
        external->onClick = [this] {
            chooser_->Open([this](FileChooser::Picked picked) { Import(std::move(picked)); });
        };
    }

    void Import(FileChooser::Picked picked) {
        window_->WantFrame();
        std::shared_ptr<FileSystem> files = Services::Get().files;
        if (FileMenu* menu = scene_.fileMenu; menu && !picked.paths.empty()) {
            // Only what was just picked: the file browser's own ticks stay for its own import.
            std::vector<std::string> ticked = menu->selection();
            for (const std::string& path : ticked)
                menu->RemoveSelected(path);
            for (const std::string& path : picked.paths)
                menu->AddSelected(path);
            menu->LoadImages();
        }
        // Imported or not, the picked files are not kept.
        for (const std::string& path : picked.paths)
            if (Status gone = files ? files->DeleteFile(path) : Status{}; !gone)
                Log::Write(gone.error().message);
        if (!picked.refused.empty() && scene_.notice && scene_.notice->label) {
            if (scene_.fileMenu && scene_.fileMenu->isOpen()) scene_.fileMenu->Close();
            scene_.notice->Show("");
            // A long name is shortened in its middle; the reason stays whole.
            const FileChooser::Refusal& first = picked.refused.front();
            const size_t more = picked.refused.size() - 1;
            SetFittedText(
                *scene_.notice->label, "Not imported: ", first.name,
                ": " + first.why + (more ? " (and " + std::to_string(more) + " more)" : ""));
        }
    }

    // Another tab took over writing: this one says so, and offers to take it back.
    void FollowStorage() {
        auto files = std::dynamic_pointer_cast<BrowserFileSystem>(Services::Get().files);
        bool readOnly = files && files->mode() == BrowserFileSystem::Mode::kReadOnly;
        if (!takeOverBar_ || takeOverBar_->active() == readOnly) return;
        takeOverBar_->SetActive(readOnly);
        window_->WantFrame();
    }

    // The screen is the canvas: after a rotation or resize the scene is built again for the new
    // size, as the layouts are chosen and laid out for one screen. The work comes along, and so
    // does what the user had open: the menu, the typed text and the caret.
    void FollowCanvas() {
        Int2 want = window_->CanvasPixels();
        want = {std::clamp(want.x, 160, 8192), std::clamp(want.y, 160, 8192)};
        double now = Now();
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
        if (now - settlingSince_ < kSettleMs) return;
        // A phone's keyboard may make the page shorter, never narrower: no rebuild under the
        // user's typing for that.
        if (want.x == window_->screen().x && engine_->events().wantsTextInput()) return;
        settling_ = false;

        ScreenState shown = TakeScreenState(scene_, *engine_);
        // Whatever keeps the work across a pause writes it now.
        engine_->SetPaused(true);
        std::shared_ptr<Workspace> work = scene_.editor ? scene_.editor->workspace() : nullptr;
        window_->Attach(nullptr);
        scene_ = Scene{};
        engine_.reset();
        window_->Resize(want);
        BuildFor(want, std::move(work));
        RestoreScreenState(shown, scene_, *engine_);
    }

    std::unique_ptr<WebWindow> window_;
    bool touch_;
    float density_;
    SceneConfig config_;
    std::unique_ptr<Engine> engine_;
    Scene scene_;
    Widget* takeOverBar_ = nullptr;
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
    auto files = std::make_shared<BrowserFileSystem>(std::make_shared<DesktopFileSystem>(), data,
                                                     album, std::make_shared<page::PageStorage>());
    switch (page::StorageAtStart()) {
        case page::StorageStart::kLasting:
            break;
        case page::StorageStart::kReadOnly:
            files->SetMode(BrowserFileSystem::Mode::kReadOnly);
            break;
        case page::StorageStart::kUnavailable:
            files->SetMode(BrowserFileSystem::Mode::kMemoryOnly, StorageOutcome::kUnavailable);
            break;
        case page::StorageStart::kRefused:
            files->SetMode(BrowserFileSystem::Mode::kMemoryOnly, StorageOutcome::kRefused);
            break;
        case page::StorageStart::kFailed:
            files->SetMode(BrowserFileSystem::Mode::kMemoryOnly, StorageOutcome::kFailed);
            break;
    }
    Services s;
    s.isAndroid = false;
    s.persistentDataPath = data;
    s.files = files;
    s.gallery = std::make_shared<DesktopGallery>(album, s.files);
    s.permissions = std::make_shared<DesktopPermissions>();
    s.ads = std::make_shared<LocalBannerSdk>(false);
    // Long names are shortened to their boxes as on the desktop, measured with the same font.
    s.text = std::make_shared<TtfTextMeasure>();
    Services::Install(std::move(s));
}

}  // namespace
}  // namespace bw

extern "C" EMSCRIPTEN_KEEPALIVE const char* brackwen_web_widgets() {
    static std::string text;
    text = bw::App() ? bw::App()->Widgets() : std::string();
    return text.c_str();
}

extern "C" EMSCRIPTEN_KEEPALIVE const char* brackwen_web_text(const char* name) {
    static std::string text;
    text = bw::App() && name ? bw::App()->TextOf(name) : std::string();
    return text.c_str();
}

extern "C" EMSCRIPTEN_KEEPALIVE const char* brackwen_web_focus() {
    static std::string text;
    text = bw::App() ? bw::App()->Focus() : std::string();
    return text.c_str();
}

// Called by the page's frame loop (page_frames.js).
extern "C" EMSCRIPTEN_KEEPALIVE double brackwen_web_frame(int news) {
    return bw::App() ? bw::App()->Turn(news != 0) : -1;
}

int main() {
    bw::InstallWebServices();
    auto window = bw::WebWindow::Open();
    if (!window) {
        bw::Log::Write("Brackwen cannot start: " + window.error().message);
        return 1;
    }
    bw::App() = std::make_unique<bw::WebApp>(std::move(*window), bw::page::HasTouch());
    // The page runs the turns from here on, when input comes or a frame is due.
    bw::page::StartFrames();
    return 0;
}
