/*
 * Turns script text into commands, replays them through the headless backend, and writes widgets
 * out as text. ParseScript gives a line to a LineReader, which tries ReadInput first and ReadOther
 * when that does not know the command word; the first bad line ends the parse, so a script with an
 * error yields no commands. ScriptRunner then passes the commands in order to Step. A command
 * keeps its line number because an unknown widget or a failed screenshot shows up during the
 * replay.
 */
#include "app/script.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <sstream>

#include "platform/widgets.h"

namespace bw {
namespace {

// Runs of whitespace count as one separator, and a trailing '\r' disappears with them. A blank
// line gives an empty vector.
std::vector<std::string> Split(const std::string& line) {
    std::vector<std::string> words;
    std::istringstream in(line);
    std::string w;
    while (in >> w)
        words.push_back(w);
    return words;
}

// The whole word has to be a number: for "12x" from_chars stops after 12, so the end test fails,
// with 12 already in `out`. A leading '+' and a value too large for int fail too.
bool ToInt(const std::string& s, int& out) {
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && end == s.data() + s.size();
}

bool ToFloat(const std::string& s, float& out) {
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    // from_chars accepts "inf" and "nan" as floats, so isfinite has to turn them away.
    return ec == std::errc() && end == s.data() + s.size() && std::isfinite(out);
}

}  // namespace

namespace {

// One line of a script being read into a command, with the messages for what is wrong with it.
struct LineReader {
    // Refers to the caller's line, which must outlive the reader. It still holds a '#' comment
    // that `words` has lost.
    const std::string& raw;
    std::vector<std::string> words;
    std::string prefix;  // "FILE:LINE: "

    Error Fail(const std::string& why) const { return Error{prefix + why}; }
    const std::string& cmd() const { return words[0]; }
    // `n` leaves out the command word, so Need(3, ...) wants four words. Extra arguments fail as
    // well as missing ones. Number, Whole and Position index `words` unchecked, so this has to
    // pass before they run.
    std::optional<Error> Need(size_t n, const char* form) const {
        if (words.size() != n + 1) return Fail("'" + cmd() + "' takes " + form);
        return std::nullopt;
    }
    std::optional<Error> Number(size_t i, float& v) const {
        if (!ToFloat(words[i], v)) return Fail("bad number '" + words[i] + "'");
        return std::nullopt;
    }
    std::optional<Error> Whole(size_t i, int& v) const {
        if (!ToInt(words[i], v) || v < 0) return Fail("bad number '" + words[i] + "'");
        return std::nullopt;
    }
    std::optional<Error> Position(size_t i, ScriptCommand& c) const {
        if (auto e = Number(i, c.position.x)) return e;
        return Number(i + 1, c.position.y);
    }

    // Frames, seconds, touches, the mouse and the wheel; false when the command is another.
    bool ReadInput(ScriptCommand& c, std::optional<Error>& err) const {
        using K = ScriptCommand::Kind;
        const std::string& w = cmd();
        if (w == "frames") {
            c.kind = K::Frames;
            // The assignment is also the test: an empty `err` means the word count is right and
            // words[1] exists.
            if (!(err = Need(1, "a number of frames"))) err = Whole(1, c.id);
        } else if (w == "seconds") {
            c.kind = K::Seconds;
            if (!(err = Need(1, "a number of seconds"))) err = Number(1, c.number);
            // Number lets negative values through because positions and wheel notches may have
            // them; a duration may not.
            if (!err && c.number < 0) err = Fail("bad number '" + words[1] + "'");
        } else if (w == "touch-down" || w == "touch-move") {
            c.kind = w == "touch-down" ? K::TouchDown : K::TouchMove;
            if (!(err = Need(3, "ID X Y")) && !(err = Whole(1, c.id))) err = Position(2, c);
        } else if (w == "touch-up") {
            c.kind = K::TouchUp;
            if (!(err = Need(1, "ID"))) err = Whole(1, c.id);
        } else if (w == "mouse-down" || w == "mouse-move" || w == "mouse-up") {
            c.kind = w == "mouse-down"   ? K::MouseDown
                     : w == "mouse-move" ? K::MouseMove
                                         : K::MouseUp;
            // Four words are the command, X, Y and BUTTON. A mouse-move with four words is not let
            // through here, so Need(2) reports it. Without BUTTON, c.id keeps its default 0.
            bool button = w != "mouse-move" && words.size() == 4;
            if (!button) err = Need(2, w == "mouse-move" ? "X Y" : "X Y [BUTTON]");
            if (!err) err = Position(1, c);
            if (!err && button) {
                err = Whole(3, c.id);
                if (!err && c.id > 2) err = Fail("bad mouse button '" + words[3] + "': 0, 1 or 2");
            }
        } else if (w == "wheel") {
            c.kind = K::Wheel;
            if (!(err = Need(3, "X Y NOTCHES")) && !(err = Position(1, c)))
                err = Number(3, c.number);
        } else {
            return false;
        }
        // True means the command word was known, even when `err` is set. ParseScript then skips
        // ReadOther, which would replace the message with "unknown command".
        return true;
    }

    // Widgets, typing, keys and screenshots.
    void ReadOther(ScriptCommand& c, std::optional<Error>& err) const {
        using K = ScriptCommand::Kind;
        const std::string& w = cmd();
        if (w == "tap") {
            c.kind = K::Tap;
            if (!(err = Need(1, "a widget name"))) c.text = words[1];
        } else if (w == "hold") {
            c.kind = K::Hold;
            if (!(err = Need(2, "a widget name and a number of frames"))) {
                c.text = words[1];
                err = Whole(2, c.id);
            }
        } else if (w == "type") {
            c.kind = K::Type;
            // No word count is checked: the text may hold several words, or be empty when `type`
            // stands alone.
            c.text = TypedText();
        } else if (w == "key") {
            c.kind = K::Key;
            if (!(err = Need(1, "a key name"))) {
                c.text = words[1];
                // These names must match the table in PressNamedKey: one that is missing there
                // would parse and then press nothing.
                static const char* names[] = {"backspace", "return", "escape", "left",
                                              "right",     "home",   "end",    "delete"};
                bool known = false;
                for (const char* n : names)
                    known |= c.text == n;
                if (!known) err = Fail("unknown key '" + c.text + "'");
            }
        } else if (w == "screenshot") {
            c.kind = K::Screenshot;
            if (!(err = Need(1, "a file"))) c.text = words[1];
        } else {
            err = Fail("unknown command '" + w + "'");
        }
    }

    // What follows "type " on the raw line, as written.
    std::string TypedText() const {
        // The first "type" is the command itself, since it is the first word and just whitespace
        // comes before it. One separator is dropped and further ones are typed: "  type  a#b"
        // gives " a#b".
        auto at = raw.find("type");
        std::string rest = raw.substr(at + 4);
        if (!rest.empty() && (rest[0] == ' ' || rest[0] == '\t')) rest = rest.substr(1);
        // getline has removed the '\n', but a file with CRLF line ends leaves a '\r'. Trailing
        // spaces stay part of the text.
        while (!rest.empty() && (rest.back() == '\r' || rest.back() == '\n'))
            rest.pop_back();
        return rest;
    }
};

}  // namespace

Result<std::vector<ScriptCommand>> ParseScript(const std::string& source,
                                               const std::string& fileName) {
    std::vector<ScriptCommand> out;
    std::istringstream in(source);
    std::string raw;
    int lineNo = 0;
    while (std::getline(in, raw)) {
        // Counted before blank and comment lines are skipped, so the number matches the line in
        // the file.
        ++lineNo;
        std::string line = raw;
        std::string word0 = Split(line).empty() ? "" : Split(line)[0];
        // `type` keeps its text as written, '#' included.
        if (word0 != "type")
            if (auto hash = line.find('#'); hash != std::string::npos) line = line.substr(0, hash);
        // The reader gets the uncut line for TypedText and the words of the cut one: "tap ok #
        // note" gives `tap` and `ok`.
        LineReader reader{raw, Split(line), fileName + ":" + std::to_string(lineNo) + ": "};
        if (reader.words.empty()) continue;
        ScriptCommand c;
        c.line = lineNo;
        std::optional<Error> err;
        if (!reader.ReadInput(c, err)) reader.ReadOther(c, err);
        if (err) return *err;
        out.push_back(c);
    }
    return out;
}

// The engine and the backend are held by reference and must outlive the runner.
ScriptRunner::ScriptRunner(Engine& engine, HeadlessBackend& backend, bool touchMode,
                           std::string fileName)
    : engine_(engine), backend_(backend), touchMode_(touchMode), fileName_(std::move(fileName)) {}

Status ScriptRunner::Run(const std::vector<ScriptCommand>& commands) {
    for (const auto& c : commands)
        if (Status s = Step(c); !s) return s;
    return {};
}

// The name is looked up when the command runs, so the result reflects what earlier commands did to
// the widgets. The centre goes from layout units to pixels and then moves by the backend's offset:
// (100, 50) with offset (20, 10) gives (120, 60).
Result<Float2> ScriptRunner::WidgetCenter(const ScriptCommand& c) {
    Widget* w = engine_.root().Find(c.text);
    if (!w)
        return Error{fileName_ + ":" + std::to_string(c.line) + ": unknown widget '" + c.text +
                     "'"};
    Rect r = w->screenRect();
    // On the whole screen, where the backend takes pointer positions.
    const Float2 at = engine_.root().PixelsFromUnits(r.center());
    return Float2{at.x + static_cast<float>(backend_.offset().x),
                  at.y + static_cast<float>(backend_.offset().y)};
}

Status ScriptRunner::PressWidget(const ScriptCommand& c) {
    // Worked out once, so the release lands where the press did even if the widget moves in
    // between.
    auto at = WidgetCenter(c);
    if (!at) return at.error();
    int frames = c.kind == ScriptCommand::Kind::Tap ? 2 : c.id;
    // Shares the id space of touch-down, so a script that holds finger 99 itself would collide
    // with a tap in touch mode.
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
    return {};
}

// A name that is not in the table presses nothing and reports nothing; ReadOther has already
// refused unknown names.
void ScriptRunner::PressNamedKey(const std::string& name) {
    static const std::pair<const char*, Key> keys[] = {{"backspace", Key::Backspace},
                                                       {"return", Key::Return},
                                                       {"escape", Key::Escape},
                                                       {"left", Key::Left},
                                                       {"right", Key::Right},
                                                       {"home", Key::Home},
                                                       {"end", Key::End},
                                                       {"delete", Key::Delete}};
    for (auto& [n, key] : keys)
        if (name == n) backend_.PressKey(key);
}

Status ScriptRunner::Step(const ScriptCommand& c) {
    using K = ScriptCommand::Kind;
    // `touch-up` takes no position, so the finger lifts where it was last put: down at 10 20,
    // moved to 30 40, it lifts at 30 40. An id not seen before gives the zero position.
    auto lastFinger = [this](int id) {
        for (auto& [fid, pos] : fingers_)
            if (fid == id) return pos;
        return Float2{};
    };
    // Keeps one entry per finger id. Entries stay after a touch-up, and the next touch-down of
    // that id overwrites its position.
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
        case K::Hold:
            // WidgetCenter has already put the file and line into its error, so it passes on
            // unchanged; the screenshot error below gets them here.
            if (Status s = PressWidget(c); !s) return s;
            break;
        case K::Type:
            backend_.Type(c.text);
            break;
        case K::Key:
            PressNamedKey(c.text);
            break;
        case K::Screenshot:
            if (Status s = backend_.Screenshot(c.text); !s)
                return Error{fileName_ + ":" + std::to_string(c.line) + ": " + s.error().message};
            break;
    }
    return {};
}

std::string DumpWidgets(ScreenRoot& root, Float2 shift) {
    std::string out;
    float k = root.pixelsPerUnit();
    root.ForEach([&](Widget& w) {
        if (w.name().empty() || &w == &root) return;
        Rect r = w.screenRect();
        char buf[160];
        std::snprintf(buf, sizeof buf, " %.1f %.1f %.1f %.1f ", r.min.x * k + shift.x,
                      r.min.y * k + shift.y, r.width() * k, r.height() * k);
        out += w.name();
        out += buf;
        out += w.activeInHierarchy() ? "active" : "inactive";
        if (auto* b = dynamic_cast<Button*>(&w)) out += b->interactable ? " enabled" : " disabled";
        out += '\n';
    });
    return out;
}

// Unlike DumpWidgets, this leaves out inactive widgets. `text` stays null for a widget that is
// neither a label nor a text field, and such a widget gets no line.
std::string DumpTexts(ScreenRoot& root) {
    std::string out;
    root.ForEach([&](Widget& w) {
        if (w.name().empty() || &w == &root || !w.activeInHierarchy()) return;
        const std::string* text = nullptr;
        if (auto* l = dynamic_cast<Label*>(&w)) text = &l->text;
        if (auto* f = dynamic_cast<TextField*>(&w)) text = &f->text();
        if (!text) return;
        out += "text: " + w.name() + " " + *text + "\n";
    });
    return out;
}

}  // namespace bw
