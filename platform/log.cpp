/*
 * Keeps one sink for the whole process, which writing and swapping both reach through CurrentSink.
 */
#include "platform/log.h"

#include <cstdio>
#include <utility>

namespace bw {
namespace {
Log::Sink& CurrentSink() {
    static Log::Sink sink;
    return sink;
}
}  // namespace

void Log::Write(std::string_view line) {
    if (auto& sink = CurrentSink()) {
        sink(line);
        return;
    }
    // A string_view need not end in a null character, so its length is passed.
    std::fprintf(stderr, "%.*s\n", static_cast<int>(line.size()), line.data());
}

Log::Sink Log::SetSink(Sink sink) {
    return std::exchange(CurrentSink(), std::move(sink));
}

}  // namespace bw
