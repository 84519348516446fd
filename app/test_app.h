#pragma once

// A whole editor driven through the headless backend, for tests: the real scene, real frames,
// real touches and mouse input.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "app/scene.h"
#include "editor/pixel_editor.h"
#include "platform/desktop_services.h"
#include "platform/engine.h"
#include "platform/headless/headless_backend.h"
#include "platform/layout_units.h"
#include "platform/render/ttf_text_measure.h"
#include "platform/services.h"
#include "platform/widgets.h"
#include "storage/autosave.h"

namespace bw::testing {

// A fresh data folder with desktop services over it; removed at the end of the test.
class TempServices {
public:
    // With a folder given, the services use it and leave it in place at the end.
    explicit TempServices(const std::string& existing = {}) : keep_(!existing.empty()) {
        std::string tmpl =
            (std::filesystem::temp_directory_path() / "brackwen-test-XXXXXX").string();
        char* made = keep_ ? nullptr : mkdtemp(tmpl.data());
        dir_ = keep_ ? existing : made ? made : tmpl;
        Services s;
        s.persistentDataPath = dir_;
        s.files = std::make_shared<DesktopFileSystem>();
        s.gallery = std::make_shared<DesktopGallery>(dir_ + "/Brackwen");
        s.permissions = std::make_shared<DesktopPermissions>();
        s.text = std::make_shared<TtfTextMeasure>();
        old_ = Services::Install(std::move(s));
    }
    ~TempServices() {
        Services::Install(std::move(old_));
        std::error_code ec;
        if (!keep_) std::filesystem::remove_all(dir_, ec);
    }
    const std::string& dir() const { return dir_; }
    std::string saveDir() const { return dir_ + "/Brackwen"; }

private:
    bool keep_;
    std::string dir_;
    Services old_;
};

struct AppOptions {
    AppOptions(Int2 screen_ = {1080, 2400}, bool touch_ = false, bool enableAds_ = false)
        : screen(screen_), touch(touch_), enableAds(enableAds_) {}
    Int2 screen;
    bool touch;
    bool enableAds;
    float refreshRate = 60;
    // Device pixels per dp; 0 builds the layouts by the screen's shape.
    float density = 0;
    // Replaces device services (with test doubles) before the scene is made.
    std::function<void(Services&)> services;
    // Keep the work in the data folder, as the program does; off unless a test is about it.
    bool keepWork = false;
    // An existing data folder to use and leave in place; empty for a fresh one.
    std::string dataDir;
    // The work of a scene built before, carried on as the browser does after a rotation.
    std::shared_ptr<Workspace> workspace;
    // The autosave writes on a thread of its own, as in the program; off, each write is done
    // when it is handed over, so that a test sees the files between any two frames.
    bool writeInBackground = true;
};

class TestApp {
public:
    explicit TestApp(AppOptions o = {})
        : services_(o.dataDir), engine_({o.screen, o.refreshRate, o.touch}), touch_(o.touch) {
        if (o.services) o.services(Services::Get());
        SceneConfig c;
        c.touchControls = o.touch;
        c.enableAds = o.enableAds;
        c.keepWork = o.keepWork;
        c.density = o.density;
        scene_ = BuildScene(engine_, c);
        if (o.workspace) scene_.editor->AdoptWorkspace(o.workspace);
        if (scene_.autosave) scene_.autosave->background = o.writeInBackground;
        engine_.StartScene();
        backend_ = std::make_unique<HeadlessBackend>(engine_, 60);
    }

    Engine& engine() { return engine_; }
    HeadlessBackend& backend() { return *backend_; }
    Scene& scene() { return scene_; }
    PixelEditor& editor() { return *scene_.editor; }
    const TempServices& files() const { return services_; }

    void Frames(int n) { backend_->RunFrames(n); }
    // Past the start-up delay, so canvas input and swatches answer.
    void Settle() { Frames(51); }

    Widget* Find(const std::string& name) {
        Widget* w = engine_.root().Find(name);
        EXPECT_NE(w, nullptr) << "no widget " << name;
        return w;
    }
    Float2 Center(const std::string& name) {
        Widget* w = Find(name);
        return w ? engine_.root().PixelsFromUnits(w->screenRect().center()) : Float2{};
    }

    // Screen pixel at the centre of a canvas pixel, with the canvas at rest.
    Float2 PixelCenter(Int2 p) {
        PixelEditor& e = editor();
        float wp = units::kCanvasSide - 2 * e.xCutoff, hp = units::kCanvasSide - 2 * e.yCutoff;
        float ux =
            e.xCutoff + (static_cast<float>(p.x) + 0.5f) * wp / static_cast<float>(e.currentSize.x);
        float uy = 100 + e.yCutoff +
                   (static_cast<float>(p.y) + 0.5f) * hp / static_cast<float>(e.currentSize.y);
        return engine_.root().PixelsFromUnits({ux, uy});
    }

    // Presses at a point, holds for `frames`, releases and runs one frame more.
    void PressAt(Float2 at, int frames = 2) {
        if (touch_)
            backend_->FingerDown(7, at);
        else {
            backend_->MouseMove(at);
            backend_->MouseDown(at);
        }
        Frames(frames);
        if (touch_)
            backend_->FingerUp(7, at);
        else
            backend_->MouseUp(at);
        Frames(1);
    }
    void Tap(const std::string& name) { PressAt(Center(name)); }
    // Holds a widget down for `frames` frames, then releases it.
    void Hold(const std::string& name, int frames) { PressAt(Center(name), frames); }
    // Presses a key in the next frame and runs it.
    void Key(bw::Key key) {
        backend_->PressKey(key);
        Frames(1);
    }

    // A stroke through canvas pixels, one frame per point, long enough to be confirmed.
    void Stroke(std::initializer_list<Int2> pixels) {
        auto it = pixels.begin();
        Float2 first = PixelCenter(*it);
        if (touch_)
            backend_->FingerDown(7, first);
        else {
            backend_->MouseMove(first);
            backend_->MouseDown(first);
        }
        Frames(4);  // past the 0.04 s confirmation
        Float2 last = first;
        for (++it; it != pixels.end(); ++it) {
            last = PixelCenter(*it);
            if (touch_)
                backend_->FingerMove(7, last);
            else
                backend_->MouseMove(last);
            Frames(1);
        }
        if (touch_)
            backend_->FingerUp(7, last);
        else
            backend_->MouseUp(last);
        Frames(1);
    }

    PixelTexture& Layer(int frame = -1) {
        PixelEditor& e = editor();
        return *e.images()[frame < 0 ? e.currentImage() : frame]->layers[0]->tex;
    }

private:
    TempServices services_;
    Engine engine_;
    bool touch_;
    Scene scene_;
    std::unique_ptr<HeadlessBackend> backend_;
};

}  // namespace bw::testing
