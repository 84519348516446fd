/*
 * Turns the command line into one run and its exit code. Once the options are parsed and the
 * services installed, the run is either headless, playing a script or a single frame before the
 * screenshot and dumps, or in a window. Both ways build the engine to the column's layout, build
 * the scene and then start it. Errors come back as values and end as a printed message and a
 * nonzero code.
 */
#include <SDL.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/app_services.h"
#include "app/command_line.h"
#include "app/scene.h"
#include "app/screen_column.h"
#include "app/script.h"
#include "app/theme.h"
#include "platform/engine.h"
#include "platform/headless/headless_backend.h"
#include "platform/sdl/sdl_backend.h"

namespace {

// Prints and returns the code without exiting, so `return Fail(...)` still runs the caller's
// destructors, QuitAtEnd among them.
int Fail(const std::string& message, int code = 1) {
    std::fprintf(stderr, "brackwen: %s\n", message.c_str());
    return code;
}

// Tells the scene that the program ends, however the run ends, while the scene still exists.
struct QuitAtEnd {
    // Held by reference, so a QuitAtEnd must be declared after its engine: locals are destroyed in
    // reverse order, and Quit then runs while the engine still exists.
    bw::Engine& engine;
    ~QuitAtEnd() { engine.Quit(); }
};

// The theme's background, where a screen shows its layouts in a column, on both sides of it.
std::array<uint8_t, 4> SideFill() {
    // Rounds instead of cutting off: 0.5 gives 127.5 and so 128. A channel outside 0 to 1 would
    // not fit the byte.
    auto byte = [](float v) { return static_cast<uint8_t>(std::lround(v * 255.0f)); };
    const bw::Rgba c = bw::theme::kBackground;
    return {byte(c.r), byte(c.g), byte(c.b), 255};
}

int RunHeadless(const bw::Options& o) {
    const bw::ScreenColumn column = bw::ColumnFor(o.screen);
    bw::Engine engine({column.layout, o.fps, o.touch});
    bw::BuildScene(engine, bw::SceneConfigFrom(o));
    engine.StartScene();
    QuitAtEnd quit{engine};
    bw::HeadlessBackend backend(engine, o.fps);
    if (column.column()) backend.ShowOn(column.screen, column.offset, SideFill());

    // The whole script is parsed before its first command runs, so a parse error leaves none of it
    // carried out.
    if (!o.script.empty()) {
        std::ifstream in(o.script, std::ios::binary);
        if (!in) return Fail("cannot read the script " + o.script);
        std::stringstream text;
        text << in.rdbuf();
        auto commands = bw::ParseScript(text.str(), o.script);
        if (!commands) return Fail(commands.error().message);
        bw::ScriptRunner runner(engine, backend, o.touch, o.script);
        if (bw::Status s = runner.Run(*commands); !s) return Fail(s.error().message);
    } else {
        backend.RunFrames(1);
    }
    if (!o.screenshot.empty())
        if (bw::Status s = backend.Screenshot(o.screenshot); !s) return Fail(s.error().message);
    // The y shift is what the layout and the offset leave of the screen's height: 2000 with a
    // layout of 1600 and an offset of 300 gives 100.
    const bw::Float2 shift{static_cast<float>(column.offset.x),
                           static_cast<float>(column.screen.y - column.layout.y - column.offset.y)};
    if (o.dumpWidgets) std::fputs(bw::DumpWidgets(engine.root(), shift).c_str(), stdout);
    if (o.dumpText) std::fputs(bw::DumpTexts(engine.root()).c_str(), stdout);
    return 0;
}

int RunWindow(const bw::Options& o) {
    const bw::ScreenColumn column = bw::ColumnFor(o.screen);
    auto window = bw::SdlWindow::Open(column.layout, "Brackwen", column.screen);
    if (!window) return Fail(window.error().message);
    if (column.column()) (*window)->SetSideFill(SideFill());
    bw::Engine engine({column.layout, (*window)->refreshRate(), o.touch});
    bw::BuildScene(engine, bw::SceneConfigFrom(o));
    engine.StartScene();
    QuitAtEnd quit{engine};
    (*window)->Run(engine, o.touch);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    auto options = bw::ParseCommandLine(args, std::getenv("BRACKWEN_AD_APP_KEY"));
    if (!options) {
        std::fprintf(stderr, "brackwen: %s\n%s", options.error().message.c_str(),
                     bw::Usage().c_str());
        // 2 marks a bad command line; failures after this point return 1.
        return 2;
    }
    if (options->help) {
        std::fputs(bw::Usage().c_str(), stdout);
        return 0;
    }
    if (bw::Status s = bw::InstallDesktopServices(*options); !s) return Fail(s.error().message);
    int code = options->headless ? RunHeadless(*options) : RunWindow(*options);
    // Runs after RunHeadless or RunWindow has returned, when their engine and window are already
    // destroyed.
    SDL_Quit();
    return code;
}
