#pragma once

#include <string>
#include <vector>

#include "platform/result.h"
#include "platform/types.h"

namespace bw {

struct Options {
    Int2 screen{1080, 2400};
    bool touch = false;
    std::string dataDir;  // empty: the per-app data folder
    bool noAds = false;
    std::string adAppKey;
    bool headless = false;
    std::string script;
    std::string screenshot;
    bool dumpWidgets = false;
    // Prints the text of every named label and field shown, after the widgets.
    bool dumpText = false;
    float fps = 60;
    // Device pixels per dp; 0 when not given, and the layouts then follow the screen's shape.
    float density = 0;
    bool help = false;
};

// Parses the arguments (without the program name). The ad key falls back to the environment's
// BRACKWEN_AD_APP_KEY, then to the built-in default.
Result<Options> ParseCommandLine(const std::vector<std::string>& args, const char* envAdKey);
std::string Usage();

constexpr const char* kDefaultAdAppKey = "7c0d2b9f4";

// The densities --density accepts: from below the smallest Android bucket (ldpi, 0.75) to above
// the largest (xxxhdpi, 4).
constexpr float kMinDensity = 0.5f;
constexpr float kMaxDensity = 8.0f;

}  // namespace bw
