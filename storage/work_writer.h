#pragma once

#include <array>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/result.h"
#include "platform/services.h"
#include "storage/work_file.h"

namespace bw {

// One picture's pixels as the writer takes them: copied on the frame loop when the picture
// changed, packed once on the writer's thread, and from then on kept packed only, so that the
// next writes of an unchanged picture reuse the packing.
class PicturePixels {
public:
    explicit PicturePixels(const PixelTexture& texture) : raw_(texture.appliedBytes()) {}
    // Pixels packed already, as they were read from a file.
    explicit PicturePixels(PackedPixels packed) : packed_(std::move(packed)) {}

    // Packs at the first call, on whichever thread makes it.
    PackedPixels Packed() const;

private:
    mutable std::once_flag once_;
    mutable Bytes raw_;
    mutable PackedPixels packed_;
};
using PicturePixelsPtr = std::shared_ptr<const PicturePixels>;

// Writes work files away from the frame loop, one at a time. A job handed over while another
// waits replaces it: only the newest work needs writing. Without threads (or when told so) each
// job runs at once on the caller's thread.
class WorkWriter {
public:
    // The work as the frame loop hands it over: the layout of the file, with pixels that may
    // still need packing.
    // A layer's pixels; in a journal record a layer that did not change has none and names
    // where it was in the state written before instead.
    struct Layer {
        bool visible = true;
        PicturePixelsPtr pixels;
        int32_t fromFrame = -1;
        int32_t fromSlot = -1;
    };
    struct Frame {
        Int2 size;
        bool blank = false;
        int32_t duration = 100;
        std::array<std::optional<Layer>, StoredImage::kLayerSlots> layers;
        // In a journal record: the frame written before at this index, unchanged.
        int32_t same = -1;
    };
    struct Job {
        uint64_t ticket = 0;
        WorkSettings settings;
        std::vector<Frame> frames;
        Int2 copySize;
        PicturePixelsPtr copy;
        std::shared_ptr<FileSystem> files;
        std::string path;
        // A record appended to the journal beside the work file instead of the whole file: the
        // frames say what did not change since the state written before.
        bool journal = false;
        std::string journalPath;
        // The journal is begun anew, for the work file with this checksum.
        bool newJournal = false;
        uint32_t workFileCrc = 0;
        enum class Copy { kNone, kSame, kNew };
        Copy copyKind = Copy::kNone;
        // Where the file at `path` goes when the new one replaces it: the backup when it is a
        // good work file, or a name of its own when it is not one this app could read, which
        // must then be kept before anything replaces it. Empty: no file is there to keep.
        std::string keepOldAs;
        bool oldIsDamaged = false;
    };
    struct Outcome {
        uint64_t ticket = 0;
        Status saved;
        // Whether the old file became the backup; the new file is written either way.
        Status backup;
        bool journal = false;
        // After a whole file: its length and its checksum, which a journal after it names.
        // After a record: the record's length.
        uint64_t bytes = 0;
        uint32_t workFileCrc = 0;
    };

    explicit WorkWriter(bool background);
    ~WorkWriter();
    WorkWriter(const WorkWriter&) = delete;
    WorkWriter& operator=(const WorkWriter&) = delete;

    void Submit(Job job);
    // Until no job waits or runs.
    void Wait();
    // The outcomes of the jobs finished since the last call, oldest first.
    std::vector<Outcome> TakeOutcomes();

    // Packs what is not packed yet, encodes the work, and writes it whole through the file
    // system's replacing write, which keeps the old file where the job says.
    static Outcome Run(const Job& job);

private:
    void Loop();

    bool background_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    std::optional<Job> pending_;
    bool running_ = false;
    bool stop_ = false;
    std::vector<Outcome> outcomes_;
    std::thread thread_;
};

}  // namespace bw
