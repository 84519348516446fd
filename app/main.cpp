#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/app_services.h"
#include "app/command_line.h"
#include "app/scene.h"
#include "app/script.h"
#include "platform/engine.h"
#include "platform/headless/headless_backend.h"
#include "platform/sdl/sdl_backend.h"

namespace {

int Fail(const std::string& message, int code = 1) {
    std::fprintf(stderr, "brackwen: %s\n", message.c_str());
    return code;
}

// Tells the scene that the program ends, however the run ends, while the scene still exists.
struct QuitAtEnd {
    bw::Engine& engine;
    ~QuitAtEnd() { engine.Quit(); }
};

int RunHeadless(const bw::Options& o) {
    bw::Engine engine({o.screen, o.fps, o.touch});
    bw::BuildScene(engine, bw::SceneConfigFrom(o));
    engine.StartScene();
    QuitAtEnd quit{engine};
    bw::HeadlessBackend backend(engine, o.fps);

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
    if (o.dumpWidgets) std::fputs(bw::DumpWidgets(engine.root()).c_str(), stdout);
    if (o.dumpText) std::fputs(bw::DumpTexts(engine.root()).c_str(), stdout);
    return 0;
}

int RunWindow(const bw::Options& o) {
    auto window = bw::SdlWindow::Open(o.screen, "Brackwen");
    if (!window) return Fail(window.error().message);
    bw::Engine engine({o.screen, (*window)->refreshRate(), o.touch});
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
        return 2;
    }
    if (options->help) {
        std::fputs(bw::Usage().c_str(), stdout);
        return 0;
    }
    if (bw::Status s = bw::InstallDesktopServices(*options); !s) return Fail(s.error().message);
    int code = options->headless ? RunHeadless(*options) : RunWindow(*options);
    SDL_Quit();
    return code;
}
