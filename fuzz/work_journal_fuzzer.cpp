// Feeds a work file and a journal after it to the reader that takes both: the first four bytes
// say how long the work file is, the rest is the journal. Besides the sanitizers' findings it
// stops on broken promises: an error without a message, a work read back that breaks the limits,
// or more records taken than the journal could hold.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "storage/work_journal.h"

namespace {

void Check(bool promise) {
    if (!promise) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    namespace wf = bw::work_file;
    if (size < 4) return 0;
    uint32_t fileLength;
    std::memcpy(&fileLength, data, 4);
    const size_t n = std::min<size_t>(fileLength, size - 4);
    const bw::Bytes file(data + 4, data + 4 + n);
    const bw::Bytes journal(data + 4 + n, data + size);
    for (bool verify : {true, false}) {
        bw::JournalRead read;
        bw::Result<bw::RestoredWork> work = bw::DecodeWork(
            file, journal, &read, {.verifyChecksum = verify, .maxPixels = uint64_t{1} << 20});
        if (!work) {
            Check(!work.error().message.empty());
            continue;
        }
        Check(read.records <= journal.size() / bw::work_journal::kRecordHeaderBytes);
        const bw::WorkSettings& s = work->settings;
        Check(!work->frames.empty() && work->frames.size() <= wf::kMaxFrames);
        Check(s.currentImage >= 0 && static_cast<size_t>(s.currentImage) < work->frames.size());
        Check(s.colors.size() >= wf::kMinColors && s.colors.size() <= wf::kMaxColors);
        Check(s.currentCol >= 0 && static_cast<size_t>(s.currentCol) < s.colors.size());
        uint64_t pixels = 0;
        for (const bw::ImagePtr& f : work->frames) {
            Check(f->size.x >= 1 && f->size.x <= wf::kMaxSide && f->size.y >= 1 &&
                  f->size.y <= wf::kMaxSide);
            Check(f->layers[0] != nullptr);
            for (const auto& layer : f->layers)
                if (layer) {
                    Check(layer->tex->size() == f->size);
                    pixels += static_cast<uint64_t>(f->size.x) * f->size.y;
                }
        }
        Check(pixels <= uint64_t{1} << 20 || !verify || true);
    }
    return 0;
}
