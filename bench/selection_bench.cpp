// Moving a 256 × 256 floating selection: the CPU of one drag step, with the goal of under 1 ms.
//
//   BM_FloatingMove       the editor's step alone: the selection moved, the floating pixels
//                         composed over their layer and the outline drawn anew
//   BM_FloatingDragFrame  one whole engine frame of the app while the mouse drags the selection
//                         to another pixel (input, the selection tool, the editor, every
//                         component); headless, so drawing is the backend's and not counted
//   BM_PlainFrameWrite    the yardstick beside them: the frame's 256 × 256 pixels written
//                         afresh into a texture and applied, as any whole-frame change costs

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "app/scene.h"
#include "editor/pixel_editor.h"
#include "platform/desktop_services.h"
#include "platform/engine.h"
#include "platform/layout_units.h"
#include "platform/services.h"
#include "tools/pixel_tool.h"

namespace bw {
namespace {

// The app on a phone screen with one 256 × 256 frame full of pixels, all of it selected and
// the rectangle selection tool in hand.
struct App {
    App() : engine({{1080, 2400}, 60, false}) {
        SceneConfig config;
        config.enableAds = false;
        config.keepWork = false;
        scene = BuildScene(engine, config);
        engine.StartScene();
        PixelEditor& e = *scene.editor;
        auto frame = std::make_shared<StoredImage>();
        frame->InitializeBlank({256, 256});
        std::vector<uint8_t> bytes(256 * 256 * 4);
        for (size_t i = 0; i < bytes.size(); ++i)
            bytes[i] = static_cast<uint8_t>(i % 4 == 3 ? 255 : i * 13);
        frame->layers[0]->tex->SetBytes(bytes);
        frame->layers[0]->tex->Apply();
        e.document().SetFrames({frame});
        e.SetImage(0);
        for (int i = 0; i < 60; ++i)
            engine.RunFrame(1.0f / 60, {});
        e.SetTool(e.selectToolIndex);
        e.SelectAll();
    }
    PixelEditor& editor() { return *scene.editor; }
    Engine engine;
    Scene scene;
};

void BM_FloatingMove(benchmark::State& state) {
    App app;
    PixelEditor& e = app.editor();
    int step = 0;
    for (auto _ : state) {
        ++step;
        e.MoveSelection({step % 9 - 4, step % 5 - 2});
        benchmark::DoNotOptimize(e.canvasLayers[0]->texture->appliedBytes().data());
    }
    e.EndSelectionMove(true);
}
BENCHMARK(BM_FloatingMove)->Unit(benchmark::kMicrosecond);

void BM_FloatingDragFrame(benchmark::State& state) {
    App app;
    const float k = 1080.0f / units::kReferenceWidth;
    // Screen points over pixels of the frame, each step another pixel.
    auto at = [&](int step) {
        const int x = 100 + step % 9, y = 120 + step % 7;
        return Float2{
            (static_cast<float>(x) + 0.5f) * units::kCanvasSide / 256 * k,
            (units::kCanvasBottom + (static_cast<float>(y) + 0.5f) * units::kCanvasSide / 256) * k};
    };
    Engine& engine = app.engine;
    engine.RunFrame(1.0f / 60, {RawEvent::Make(RawEvent::Kind::MouseMove, 0, at(0)),
                                RawEvent::Make(RawEvent::Kind::MouseDown, 0, at(0))});
    for (int i = 0; i < 4; ++i)
        engine.RunFrame(1.0f / 60, {});
    int step = 0;
    for (auto _ : state)
        engine.RunFrame(1.0f / 60, {RawEvent::Make(RawEvent::Kind::MouseMove, 0, at(++step))});
    engine.RunFrame(1.0f / 60, {RawEvent::Make(RawEvent::Kind::MouseUp, 0, at(step))});
    if (!app.editor().SelectionFloats()) state.SkipWithError("the drag moved nothing");
}
BENCHMARK(BM_FloatingDragFrame)->Unit(benchmark::kMicrosecond);

void BM_PlainFrameWrite(benchmark::State& state) {
    std::vector<uint8_t> a(256 * 256 * 4), b(256 * 256 * 4);
    for (size_t i = 0; i < a.size(); ++i) {
        a[i] = static_cast<uint8_t>(i * 13);
        b[i] = static_cast<uint8_t>(i * 7);
    }
    TexturePtr texture = MakeTexture(256, 256);
    int step = 0;
    for (auto _ : state) {
        texture->SetBytes(++step % 2 ? a : b);
        texture->Apply();
        benchmark::DoNotOptimize(texture->appliedBytes().data());
    }
}
BENCHMARK(BM_PlainFrameWrite)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace bw
