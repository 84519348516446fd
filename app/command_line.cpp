/*
 * Turns the program's arguments into one Options value, or into an error whose text names the
 * options concerned. A single pass from left to right compares each argument with the known
 * options; an option with a value takes the next argument and moves the shared index past it. A
 * number counts only when its whole text parses and lies in range. The rule that links several
 * options is checked after the pass, so their order on the line does not matter.
 */
#include "app/command_line.h"

#include <charconv>

namespace bw {
namespace {

// from_chars skips no spaces and takes no plus sign, and the end check refuses leftovers: "60x"
// fails, although `out` already holds 60 by then. Use `out` only after a true result.
bool ParseInt(const std::string& s, int& out) {
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && end == s.data() + s.size();
}

bool ParseScreen(const std::string& s, Int2& out) {
    // Splits at the first x, so "1x2x3" leaves "2x3" for the height, which ParseInt refuses, as it
    // does an empty side.
    auto x = s.find('x');
    if (x == std::string::npos) return false;
    int w = 0, h = 0;
    if (!ParseInt(s.substr(0, x), w) || !ParseInt(s.substr(x + 1), h)) return false;
    // A simulated screen from a watch to a large monitor; beyond that nothing draws sensibly.
    if (w < 160 || h < 160 || w > 8192 || h > 8192) return false;
    out = {w, h};
    return true;
}

bool ParseDensity(const std::string& s, float& out) {
    float v = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || end != s.data() + s.size()) return false;
    // Negated because comparisons with NaN are false: "nan" parses as a float but fails here, and
    // "inf" fails the upper bound.
    if (!(v >= kMinDensity && v <= kMaxDensity)) return false;
    out = v;
    return true;
}

}  // namespace

std::string Usage() {
    return "usage: brackwen [--screen WxH] [--touch] [--data-dir DIR] [--no-ads] [--ad-app-key "
           "KEY]\n"
           "                [--density D] [--headless] [--script FILE] [--screenshot FILE]\n"
           "                [--dump-widgets] [--dump-text] [--fps N]\n"
           "  --density D  device pixels per dp (for example 2.625); controls are then sized\n"
           "               in dp. Without it the layout follows the screen's shape only.\n";
}

Result<Options> ParseCommandLine(const std::vector<std::string>& args, const char* envAdKey) {
    Options o;
    o.adAppKey = envAdKey && *envAdKey ? envAdKey : kDefaultAdAppKey;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Moves `i` on to the value, so the loop does not read it as an option, while `a` stays
        // bound to the option's name for messages. The value is taken whatever it looks like: the
        // -2 of "--density -2" reaches ParseDensity.
        auto value = [&](const char* what) -> Result<std::string> {
            if (i + 1 >= args.size()) return Error{a + " needs " + what};
            return args[++i];
        };
        if (a == "--help" || a == "-h") {
            o.help = true;
        } else if (a == "--screen") {
            auto v = value("a size such as 1080x2400");
            if (!v) return v.error();
            if (!ParseScreen(*v, o.screen))
                return Error{"bad --screen '" + *v + "': expected WIDTHxHEIGHT, each 160 to 8192"};
        } else if (a == "--touch") {
            o.touch = true;
        } else if (a == "--data-dir") {
            auto v = value("a folder");
            if (!v) return v.error();
            if (v->empty()) return Error{"--data-dir needs a folder"};
            o.dataDir = *v;
        } else if (a == "--no-ads") {
            o.noAds = true;
        } else if (a == "--ad-app-key") {
            auto v = value("a key");
            if (!v) return v.error();
            o.adAppKey = *v;
        } else if (a == "--density") {
            auto v = value("device pixels per dp, such as 2.625");
            if (!v) return v.error();
            if (!ParseDensity(*v, o.density))
                return Error{"bad --density '" + *v + "': expected a number from 0.5 to 8"};
        } else if (a == "--headless") {
            o.headless = true;
        } else if (a == "--script") {
            auto v = value("a file");
            if (!v) return v.error();
            o.script = *v;
        } else if (a == "--screenshot") {
            auto v = value("a file");
            if (!v) return v.error();
            o.screenshot = *v;
        } else if (a == "--dump-widgets") {
            o.dumpWidgets = true;
        } else if (a == "--dump-text") {
            o.dumpText = true;
        } else if (a == "--fps") {
            auto v = value("a frame rate");
            if (!v) return v.error();
            int fps = 0;
            if (!ParseInt(*v, fps) || fps < 1 || fps > 1000)
                return Error{"bad --fps '" + *v + "': expected a whole number from 1 to 1000"};
            o.fps = static_cast<float>(fps);
        } else {
            return Error{"unknown option '" + a + "'"};
        }
    }
    if (!o.headless && (!o.script.empty() || !o.screenshot.empty() || o.dumpWidgets || o.dumpText))
        return Error{"--script, --screenshot, --dump-widgets and --dump-text need --headless"};
    return o;
}

}  // namespace bw
