// Feeds arbitrary bytes to the work file's reader (every version), once with its checksum and once
// without, so that changed bytes also reach the checks behind it. Besides the sanitizers' findings
// it stops on broken promises: an error without a message, a work read back that breaks the limits,
// or a work that does not come back the same after it is written again.

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "storage/work_file.h"

namespace {

void Check(bool promise) {
    if (!promise) std::abort();
}

void CheckSound(const bw::RestoredWork& w) {
    namespace wf = bw::work_file;
    Check(!w.frames.empty() && w.frames.size() <= wf::kMaxFrames);
    Check(w.settings.currentImage >= 0 &&
          static_cast<size_t>(w.settings.currentImage) < w.frames.size());
    Check(w.settings.colors.size() >= wf::kMinColors && w.settings.colors.size() <= wf::kMaxColors);
    Check(w.settings.currentCol >= 0 &&
          static_cast<size_t>(w.settings.currentCol) < w.settings.colors.size());
    Check(w.settings.currentLayer >= 0 && w.settings.currentLayer < bw::StoredImage::kLayerSlots);
    Check(w.settings.tools.size() <= wf::kMaxTools);
    Check(w.settings.timing >= 1 && w.settings.timing <= wf::kMaxTiming);
    Check(w.settings.tags.size() <= wf::kMaxTags);
    for (const bw::FrameTag& t : w.settings.tags)
        Check(t.from >= 0 && t.from <= t.to && static_cast<size_t>(t.to) < w.frames.size());
    Check(w.settings.currentTag >= -1 &&
          w.settings.currentTag < static_cast<int32_t>(w.settings.tags.size()));
    for (const bw::ImagePtr& f : w.frames) {
        Check(f->duration >= 1 && f->duration <= wf::kMaxTiming);
        Check(f->size.x >= 1 && f->size.x <= wf::kMaxSide && f->size.y >= 1 &&
              f->size.y <= wf::kMaxSide);
        Check(f->layers[0] != nullptr);
        for (const auto& layer : f->layers)
            if (layer) {
                Check(layer->size == f->size && layer->tex->size() == f->size);
                Check(layer->tex->appliedBytes() == layer->tex->bytes());
            }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    bw::Bytes bytes(data, data + size);
    for (bool verify : {true, false}) {
        // A smaller pixel budget than the app's keeps each run quick; the checks are the same.
        bw::Result<bw::RestoredWork> work =
            bw::DecodeWork(bytes, {.verifyChecksum = verify, .maxPixels = uint64_t{1} << 20});
        if (!work) {
            Check(!work.error().message.empty());
            continue;
        }
        CheckSound(*work);
        bw::Result<bw::Bytes> again =
            bw::EncodeWork(bw::PackWork(work->settings, work->frames, work->copy.get()));
        Check(again.ok());
        bw::Result<bw::RestoredWork> back = bw::DecodeWork(*again);
        Check(back.ok());
        Check(back->settings == work->settings);
        Check(back->frames.size() == work->frames.size());
        for (size_t i = 0; i < work->frames.size(); ++i) {
            const bw::StoredImage& a = *work->frames[i];
            const bw::StoredImage& b = *back->frames[i];
            Check(a.size == b.size && a.blank == b.blank && a.duration == b.duration);
            for (int k = 0; k < bw::StoredImage::kLayerSlots; ++k) {
                Check((a.layers[k] == nullptr) == (b.layers[k] == nullptr));
                if (a.layers[k])
                    Check(a.layers[k]->tex->bytes() == b.layers[k]->tex->bytes() &&
                          a.layers[k]->visible == b.layers[k]->visible);
            }
        }
        Check((work->copy == nullptr) == (back->copy == nullptr));
        if (work->copy) Check(work->copy->bytes() == back->copy->bytes());
    }
    return 0;
}
