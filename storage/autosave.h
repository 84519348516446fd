#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/engine.h"
#include "storage/work_file.h"
#include "storage/work_writer.h"

namespace bw {

class Notice;
class PixelEditor;
class PixelTexture;

// Keeps the work in the app's data folder and brings it back at the next start. Shortly after
// each change the whole work is written to the work file: the previous good file becomes the
// backup, and the new one is written to a temporary file that replaces the old in one step, so
// a kill at any moment loses at most the last second and never the file. At start the work comes
// back from the work file, or from the backup when the file is damaged; a damaged file is never
// written over before a good one replaces it.
class Autosave : public Component {
public:
    static constexpr const char* kFileName = "work.bwk";
    static constexpr const char* kBackupName = "work.bwk.bak";
    // Seconds from a change to its write: a short wait gathers a burst of taps into one write;
    // during a stroke the write waits for the release, but never longer than the second.
    static constexpr double kDelay = 0.5;
    static constexpr double kLongestDelay = 1.0;
    // After a failed write the next try waits this long, so a full disk is not hammered.
    static constexpr double kRetryDelay = 5.0;

    Autosave();
    ~Autosave() override;

    // Called when the scene starts, after the editor's own start: restores the work.
    void Start() override;
    // Called once per frame: notices changes and writes them when they are due.
    void Update() override;
    // Called after each frame: a change not yet seen is looked at in the next frame, and a seen
    // one is written at its time, also when nothing else asks for frames.
    double NextFrameDue() const override;
    // Called when the app goes to the background: writes what is not written yet, and waits.
    void OnApplicationPause(bool paused) override;
    // Called when the app ends: writes what is not written yet, and waits.
    void OnApplicationQuit() override;

    // Writes now whatever changed since the last write, and waits until it is on disk.
    void SaveNow();
    // Waits for a write in progress and takes its outcome.
    void Wait();

    PixelEditor* editor = nullptr;  // scene input
    Notice* notice = nullptr;       // scene input: says what happened to a damaged file, and
                                    // when the files stop lasting beyond this run
    bool background = true;         // scene input: write on a thread of its own

    // What the start found.
    enum class Restored { kNothing, kWork, kBackup, kNeither };
    Restored restored() const { return restored_; }
    const std::string& workPath() const { return path_; }
    const std::string& backupPath() const { return backupPath_; }
    // Writes handed to the writer so far.
    uint64_t writes() const { return nextTicket_; }

private:
    void Restore();
    void Apply(RestoredWork work);
    void Say(const std::string& noticeText, const std::string& logLine);
    void TakeSignature(std::vector<uint64_t>& out) const;
    WorkSettings CaptureSettings() const;
    // The current frame, or during playback the frame that playback returns to: playback moves
    // the frame on and back again, which is nothing to write.
    int32_t SteadyImage() const;
    PicturePixelsPtr Pixels(const PixelTexture& texture);
    void Write();
    void TakeOutcomes();

    bool enabled_ = false;
    std::shared_ptr<FileSystem> files_;
    std::string path_;
    std::string backupPath_;
    Restored restored_ = Restored::kNothing;
    // Whether the file at path_ is one this app read or wrote whole: only such a file becomes
    // the backup.
    bool workIsGood_ = false;

    // The state as last handed to the writer, and as seen this frame.
    std::vector<uint64_t> saved_;
    std::vector<uint64_t> now_;
    std::optional<double> dirtySince_;
    int32_t imageBeforePlayback_ = 0;
    double retryAt_ = 0;
    // Failures are said once, when they begin.
    bool failing_ = false;
    bool backupFailing_ = false;

    // Each picture copied (and packed by the writer) once per change, by texture.
    struct CacheEntry {
        uint64_t version = 0;
        uint64_t seen = 0;
        PicturePixelsPtr pixels;
    };
    std::unordered_map<uint64_t, CacheEntry> cache_;
    uint64_t generation_ = 0;

    uint64_t nextTicket_ = 0;
    std::unique_ptr<WorkWriter> writer_;
};

}  // namespace bw
