#pragma once

#include <string>
#include <vector>

#include "platform/engine.h"
#include "platform/headless/headless_backend.h"
#include "platform/result.h"

namespace bw {

// One line of a script: a command and its arguments, with its line number for messages.
struct ScriptCommand {
    enum class Kind {
        Frames,
        Seconds,
        TouchDown,
        TouchMove,
        TouchUp,
        MouseDown,
        MouseMove,
        MouseUp,
        Wheel,
        Tap,
        Hold,
        Type,
        Key,
        Screenshot
    };
    Kind kind = Kind::Frames;
    int line = 0;
    int id = 0;  // finger id, frame count, or mouse button
    Float2 position;
    float number = 0;  // seconds, wheel notches
    std::string text;  // widget name, typed text, key name or file
};

// Reads a script: one command a line, '#' starts a comment. Errors name the line.
Result<std::vector<ScriptCommand>> ParseScript(const std::string& source,
                                               const std::string& fileName);

// Replays commands through the headless backend. Input takes effect at the next frame; `tap` and
// `hold` press a widget at its centre (a finger in touch mode, else the mouse), keep it pressed
// for their frames, release it and run one more frame so the release is seen.
class ScriptRunner {
public:
    ScriptRunner(Engine& engine, HeadlessBackend& backend, bool touchMode, std::string fileName);
    Status Run(const std::vector<ScriptCommand>& commands);

private:
    Status Step(const ScriptCommand& c);
    Result<Float2> WidgetCenter(const ScriptCommand& c);
    // A tap or hold of a named widget at its centre, then one frame.
    Status PressWidget(const ScriptCommand& c);
    void PressNamedKey(const std::string& name);

    Engine& engine_;
    HeadlessBackend& backend_;
    bool touchMode_;
    std::string fileName_;
    std::vector<std::pair<int, Float2>> fingers_;
};

// Every named widget with its screen rectangle (pixels from the bottom-left, moved by `shift`
// where the screen the widgets are on lies inside a larger one) and state.
std::string DumpWidgets(ScreenRoot& root, Float2 shift = {0, 0});
// One line per named label or text field shown: `text: NAME TEXT`, the text as it is shown.
std::string DumpTexts(ScreenRoot& root);

}  // namespace bw
