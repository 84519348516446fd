#pragma once

// A 64-frame work of 256 x 256 drawn frames in a scene like the program's, over a temporary data
// folder with the save menu open: what the export benchmarks export.

#include <stdlib.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/scene.h"
#include "bench/bench_folder.h"
#include "editor/pixel_editor.h"
#include "platform/desktop_services.h"
#include "platform/engine.h"
#include "platform/services.h"
#include "platform/widgets.h"
#include "storage/save_load.h"
#include "storage/save_menu.h"

namespace bw::bench {

constexpr int kFrames = 64;
constexpr int kSide = 256;

inline uint32_t Next(uint32_t& s) {
    s ^= s << 13;
    s ^= s >> 17;
    s ^= s << 5;
    return s;
}

// What a pixel artist draws: a see-through background, a shaded ball that moves from frame to
// frame, a dithered block, a ground strip and stray palette pixels.
inline std::vector<uint8_t> DrawnPixels(int frame) {
    static const uint8_t palette[6][4] = {{20, 12, 28, 255},  {48, 52, 109, 255},
                                          {78, 74, 78, 255},  {52, 101, 36, 255},
                                          {208, 70, 72, 255}, {218, 212, 94, 255}};
    std::vector<uint8_t> p(kSide * kSide * 4, 0);
    uint32_t noise = 12345u + static_cast<uint32_t>(frame) * 7919u;
    int cx = 112 + (frame % 16) * 2, cy = 128;
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x) {
            uint8_t* q = &p[(static_cast<size_t>(y) * kSide + x) * 4];
            int d2 = (x - cx) * (x - cx) + (y - cy) * (y - cy);
            const uint8_t* c = nullptr;
            if (d2 < 60 * 60) c = palette[d2 < 58 * 58 ? 1 + ((x + y) / 32) % 2 : 0];
            if (x > 20 && x < 90 && y > 150 && y < 240) c = palette[((x ^ y) & 1) ? 4 : 5];
            if (y < 40) c = palette[3];
            if (c) std::memcpy(q, c, 4);
            if (Next(noise) % 100 < 3) std::memcpy(q, palette[Next(noise) % 6], 4);
        }
    return p;
}

// A scene like the program's, over a temporary data folder, with the work already in it.
class ExportScene {
public:
    // Frames from `draw` (frame number to RGBA8 rows, bottom first), or the drawn ones.
    explicit ExportScene(std::vector<uint8_t> (*draw)(int) = nullptr) {
        dir_ = TempFolder("bw_export_");
        old_ = Services::Install(DesktopServicesIn(dir_));
        engine_ = std::make_unique<Engine>(Engine::Config{{1080, 2400}, 60, true});
        SceneConfig config;
        config.enableAds = false;
        scene_ = BuildScene(*engine_, config);
        engine_->StartScene();

        std::vector<ImagePtr> frames;
        for (int f = 0; f < kFrames; ++f) {
            auto image = std::make_shared<StoredImage>();
            image->InitializeBlank({kSide, kSide});
            image->layers[0]->tex->SetBytes(draw ? draw(f) : DrawnPixels(f));
            image->layers[0]->tex->Apply();
            frames.push_back(image);
        }
        scene_.editor->document().SetFrames(frames);
        scene_.saveMenu->Open();
        scene_.saveMenu->nameInput->SetText("bench");
    }
    ~ExportScene() {
        scene_ = {};
        engine_.reset();
        Services::Install(std::move(old_));
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
    Scene& scene() { return scene_; }
    Engine& engine() { return *engine_; }
    const std::string& saveDir() const { return SaveLoad::savePath; }

private:
    std::string dir_;
    Services old_;
    std::unique_ptr<Engine> engine_;
    Scene scene_;
};

inline ExportScene& SharedScene() {
    static ExportScene scene;
    return scene;
}

}  // namespace bw::bench
