#include "app/script.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <sstream>

#include "platform/widgets.h"

namespace bw {
namespace {

std::vector<std::string> Split(const std::string& line) {
    std::vector<std::string> words;
    std::istringstream in(line);
    std::string w;
    while (in >> w)
        words.push_back(w);
    return words;
}

bool ToInt(const std::string& s, int& out) {
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && end == s.data() + s.size();
}

bool ToFloat(const std::string& s, float& out) {
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && end == s.data() + s.size() && std::isfinite(out);
}

}  // namespace

Result<std::vector<ScriptCommand>> ParseScript(const std::string& source,
                                               const std::string& fileName) {
    std::vector<ScriptCommand> out;
    std::istringstream in(source);
    std::string raw;
    int lineNo = 0;
    while (std::getline(in, raw)) {
        ++lineNo;
        std::string line = raw;
        std::string word0 = Split(line).empty() ? "" : Split(line)[0];
        // `type` keeps its text as written, '#' included.
        if (word0 != "type")
            if (auto hash = line.find('#'); hash != std::string::npos) line = line.substr(0, hash);
        auto words = Split(line);
        if (words.empty()) continue;
        auto fail = [&](const std::string& why) {
            return Error{fileName + ":" + std::to_string(lineNo) + ": " + why};
        };
        ScriptCommand c;
        c.line = lineNo;
        const std::string& cmd = words[0];
        auto need = [&](size_t n, const char* form) -> std::optional<Error> {
            if (words.size() != n + 1) return fail("'" + cmd + "' takes " + form);
            return std::nullopt;
        };
        auto number = [&](size_t i, float& v) -> std::optional<Error> {
            if (!ToFloat(words[i], v)) return fail("bad number '" + words[i] + "'");
            return std::nullopt;
        };
        auto whole = [&](size_t i, int& v) -> std::optional<Error> {
            if (!ToInt(words[i], v) || v < 0) return fail("bad number '" + words[i] + "'");
            return std::nullopt;
        };
        auto position = [&](size_t i) -> std::optional<Error> {
            if (auto e = number(i, c.position.x)) return e;
            return number(i + 1, c.position.y);
        };
        std::optional<Error> err;
        if (cmd == "frames") {
            c.kind = ScriptCommand::Kind::Frames;
            if (!(err = need(1, "a number of frames"))) err = whole(1, c.id);
        } else if (cmd == "seconds") {
            c.kind = ScriptCommand::Kind::Seconds;
            if (!(err = need(1, "a number of seconds"))) err = number(1, c.number);
            if (!err && c.number < 0) err = fail("bad number '" + words[1] + "'");
        } else if (cmd == "touch-down" || cmd == "touch-move") {
            c.kind = cmd == "touch-down" ? ScriptCommand::Kind::TouchDown
                                         : ScriptCommand::Kind::TouchMove;
            if (!(err = need(3, "ID X Y")) && !(err = whole(1, c.id))) err = position(2);
        } else if (cmd == "touch-up") {
            c.kind = ScriptCommand::Kind::TouchUp;
            if (!(err = need(1, "ID"))) err = whole(1, c.id);
        } else if (cmd == "mouse-down" || cmd == "mouse-move" || cmd == "mouse-up") {
            c.kind = cmd == "mouse-down"   ? ScriptCommand::Kind::MouseDown
                     : cmd == "mouse-move" ? ScriptCommand::Kind::MouseMove
                                           : ScriptCommand::Kind::MouseUp;
            bool button = cmd != "mouse-move" && words.size() == 4;
            if (!button) err = need(2, cmd == "mouse-move" ? "X Y" : "X Y [BUTTON]");
            if (!err) err = position(1);
            if (!err && button) {
                err = whole(3, c.id);
                if (!err && c.id > 2) err = fail("bad mouse button '" + words[3] + "': 0, 1 or 2");
            }
        } else if (cmd == "wheel") {
            c.kind = ScriptCommand::Kind::Wheel;
            if (!(err = need(3, "X Y NOTCHES")) && !(err = position(1))) err = number(3, c.number);
        } else if (cmd == "tap") {
            c.kind = ScriptCommand::Kind::Tap;
            if (!(err = need(1, "a widget name"))) c.text = words[1];
        } else if (cmd == "hold") {
            c.kind = ScriptCommand::Kind::Hold;
            if (!(err = need(2, "a widget name and a number of frames"))) {
                c.text = words[1];
                err = whole(2, c.id);
            }
        } else if (cmd == "type") {
            c.kind = ScriptCommand::Kind::Type;
            auto at = raw.find("type");
            std::string rest = raw.substr(at + 4);
            if (!rest.empty() && (rest[0] == ' ' || rest[0] == '\t')) rest = rest.substr(1);
            while (!rest.empty() && (rest.back() == '\r' || rest.back() == '\n'))
                rest.pop_back();
            c.text = rest;
        } else if (cmd == "key") {
            c.kind = ScriptCommand::Kind::Key;
            if (!(err = need(1, "a key name"))) {
                c.text = words[1];
                static const char* names[] = {"backspace", "return", "escape", "left",
                                              "right",     "home",   "end",    "delete"};
                bool known = false;
                for (const char* n : names)
                    known |= c.text == n;
                if (!known) err = fail("unknown key '" + c.text + "'");
            }
        } else if (cmd == "screenshot") {
            c.kind = ScriptCommand::Kind::Screenshot;
            if (!(err = need(1, "a file"))) c.text = words[1];
        } else {
            err = fail("unknown command '" + cmd + "'");
        }
        if (err) return *err;
        out.push_back(c);
    }
    return out;
}

ScriptRunner::ScriptRunner(Engine& engine, HeadlessBackend& backend, bool touchMode,
                           std::string fileName)
    : engine_(engine), backend_(backend), touchMode_(touchMode), fileName_(std::move(fileName)) {}

Status ScriptRunner::Run(const std::vector<ScriptCommand>& commands) {
    for (const auto& c : commands)
        if (Status s = Step(c); !s) return s;
    return {};
}

Result<Float2> ScriptRunner::WidgetCenter(const ScriptCommand& c) {
    Widget* w = engine_.root().Find(c.text);
    if (!w)
        return Error{fileName_ + ":" + std::to_string(c.line) + ": unknown widget '" + c.text +
                     "'"};
    Rect r = w->screenRect();
    return engine_.root().PixelsFromUnits(r.center());
}

Status ScriptRunner::Step(const ScriptCommand& c) {
    using K = ScriptCommand::Kind;
    auto lastFinger = [this](int id) {
        for (auto& [fid, pos] : fingers_)
            if (fid == id) return pos;
        return Float2{};
    };
    auto setFinger = [this](int id, Float2 p) {
        for (auto& [fid, pos] : fingers_)
            if (fid == id) {
                pos = p;
                return;
            }
        fingers_.push_back({id, p});
    };
    switch (c.kind) {
        case K::Frames:
            backend_.RunFrames(c.id);
            break;
        case K::Seconds:
            backend_.RunSeconds(c.number);
            break;
        case K::TouchDown:
            backend_.FingerDown(c.id, c.position);
            setFinger(c.id, c.position);
            break;
        case K::TouchMove:
            backend_.FingerMove(c.id, c.position);
            setFinger(c.id, c.position);
            break;
        case K::TouchUp:
            backend_.FingerUp(c.id, lastFinger(c.id));
            break;
        case K::MouseDown:
            backend_.MouseMove(c.position);
            backend_.MouseDown(c.position, c.id);
            break;
        case K::MouseMove:
            backend_.MouseMove(c.position);
            break;
        case K::MouseUp:
            backend_.MouseUp(c.position, c.id);
            break;
        case K::Wheel:
            backend_.Wheel(c.position, c.number);
            break;
        case K::Tap:
        case K::Hold: {
            auto at = WidgetCenter(c);
            if (!at) return at.error();
            int frames = c.kind == K::Tap ? 2 : c.id;
            constexpr int kTapFinger = 99;
            if (touchMode_)
                backend_.FingerDown(kTapFinger, *at);
            else {
                backend_.MouseMove(*at);
                backend_.MouseDown(*at);
            }
            backend_.RunFrames(frames);
            if (touchMode_)
                backend_.FingerUp(kTapFinger, *at);
            else
                backend_.MouseUp(*at);
            backend_.RunFrames(1);
            break;
        }
        case K::Type:
            backend_.Type(c.text);
            break;
        case K::Key: {
            static const std::pair<const char*, Key> keys[] = {{"backspace", Key::Backspace},
                                                               {"return", Key::Return},
                                                               {"escape", Key::Escape},
                                                               {"left", Key::Left},
                                                               {"right", Key::Right},
                                                               {"home", Key::Home},
                                                               {"end", Key::End},
                                                               {"delete", Key::Delete}};
            for (auto& [name, key] : keys)
                if (c.text == name) backend_.PressKey(key);
            break;
        }
        case K::Screenshot:
            if (Status s = backend_.Screenshot(c.text); !s)
                return Error{fileName_ + ":" + std::to_string(c.line) + ": " + s.error().message};
            break;
    }
    return {};
}

std::string DumpWidgets(ScreenRoot& root) {
    std::string out;
    float k = root.pixelsPerUnit();
    root.ForEach([&](Widget& w) {
        if (w.name().empty() || &w == &root) return;
        Rect r = w.screenRect();
        char buf[160];
        std::snprintf(buf, sizeof buf, " %.1f %.1f %.1f %.1f ", r.min.x * k, r.min.y * k,
                      r.width() * k, r.height() * k);
        out += w.name();
        out += buf;
        out += w.activeInHierarchy() ? "active" : "inactive";
        if (auto* b = dynamic_cast<Button*>(&w)) out += b->interactable ? " enabled" : " disabled";
        out += '\n';
    });
    return out;
}

}  // namespace bw
