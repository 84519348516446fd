#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "model/change.h"
#include "platform/engine.h"
#include "storage/project_shelf.h"
#include "storage/work_file.h"
#include "storage/work_writer.h"

namespace bw {

class Notice;
class PixelEditor;
class PixelTexture;

// Keeps the work in the app's data folder and brings it back at the next start. It follows the
// change notices of the document and the session: shortly after a change the whole work is
// written to the work file through one serializer, without waiting for more input. The new file
// is written and made durable before anything is renamed, and the previous good file is kept as
// the backup, so a kill at any moment leaves a whole work file. At start the work comes back from
// the work file, or from the backup when the file is damaged; a damaged, unreadable or newer file
// is never written over: the first write keeps it aside.
//
// Each project of the data folder (storage/project_shelf.h) is kept so: the app starts on the
// project open last, and another is opened by writing the one open first, then reading the other
// into the editor (or starting it blank), its history empty.
class Autosave : public Component {
public:
    // The suffixes of a project's other files: work-2.bwk.bak and so on.
    static constexpr const char* kBackupSuffix = ".bak";
    static constexpr const char* kDamagedSuffix = ".damaged";
    static constexpr const char* kJournalSuffix = ".journal";
    // A journal longer than this, or than its work file, is folded into a new work file; so is
    // one of this many records.
    static constexpr uint64_t kJournalSlack = 64 * 1024;
    static constexpr size_t kMostRecords = 500;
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
    // Called once per frame: writes what changed when it is due.
    void Update() override;
    // Called after each frame: when the next write is due, so that the loop wakes for it.
    double NextFrameDue() const override;
    // Called when the app goes to the background: writes what is not written yet, and waits.
    void OnApplicationPause(bool paused) override;
    // Called when the app ends: writes what is not written yet, and waits.
    void OnApplicationQuit() override;

    // Writes now whatever changed since the last write, and waits until it is on disk.
    void SaveNow();
    // Waits for a write in progress and takes its outcome.
    void Wait();

    // ---- Projects ----
    // Whether works are kept at all (a data folder and a file system).
    bool enabled() const { return enabled_; }
    ProjectShelf* shelf() { return shelf_ ? &*shelf_ : nullptr; }
    int project() const { return project_; }
    // Writes the work open now, then opens project `number`: its work read back, or a blank work
    // when it has none. False, with one line said, when the open work could not be written: it
    // stays open.
    bool OpenProject(int number);
    // A blank work as a new project, the one open now kept.
    bool NewProject();
    // A copy of the work open now as a new project, named `name`; the work open stays open.
    Result<int> DuplicateProject(const std::string& name);
    // The work open now and every file of it gone; the newest other project is opened, or a new
    // one when there is none.
    Status DeleteProject();
    // A work file brought in (already read) as a new project, which is then opened.
    Result<int> ImportProject(const Bytes& workFile, const std::string& name);

    PixelEditor* editor = nullptr;  // scene input
    Notice* notice = nullptr;       // scene input: says what happened to a damaged file, and
                                    // when the files stop lasting beyond this run
    bool background = true;         // scene input: write on a thread of its own

    // What the start found.
    enum class Restored { kNothing, kWork, kBackup, kNeither };
    Restored restored() const { return restored_; }
    const std::string& workPath() const { return path_; }
    const std::string& backupPath() const { return backupPath_; }
    // Writes handed to the writer so far, and of them the whole files.
    uint64_t writes() const { return nextTicket_; }
    uint64_t wholeWrites() const { return wholeWrites_; }
    const std::string& journalPath() const { return journalPath_; }

private:
    void UsePaths(int number);
    // A number no project has, the open one's included.
    int FreeNumber() const;
    // Forgets what was known of the files of the project that was open.
    void ForgetFiles();
    // What is on screen now is what the file holds: nothing to write yet.
    void TakeAsWritten();
    // Opens the project without writing the one open first.
    void Open(int number);
    void Restore();
    void Say(const std::string& noticeText, const std::string& logLine);
    void Changed();
    // Whether what the file would hold now differs from what was last handed to the writer.
    bool Dirty();
    std::vector<std::string> ToolIds() const;
    PicturePixelsPtr Pixels(const PixelTexture& texture);
    void Write();
    void TakeOutcomes();
    // The name a damaged file is kept under: the first of work.bwk.damaged, .damaged-2, ...
    // (for the project open) that is free.
    std::string DamagedPath() const;

    bool enabled_ = false;
    std::shared_ptr<FileSystem> files_;
    std::optional<ProjectShelf> shelf_;
    int project_ = 1;
    std::string path_;
    std::string backupPath_;
    std::string journalPath_;
    Restored restored_ = Restored::kNothing;
    // Whether the file at path_ is one this app read or wrote whole: only such a file becomes
    // the backup, and any other is kept aside before the first write replaces it.
    bool workIsGood_ = false;

    ChangeNotifier::Subscription documentNotices_;
    ChangeNotifier::Subscription sessionNotices_;
    // The document as last handed to the writer, and the session's part of the file then.
    uint64_t savedRevision_ = 0;
    WorkSettings savedSettings_;
    bool sessionChanged_ = false;
    const PixelTexture* savedCopy_ = nullptr;
    uint64_t savedCopyVersion_ = 0;
    bool inFlight_ = false;
    std::optional<double> dirtySince_;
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

    // What the files on the disk hold, by texture: each write after a whole file is a record of
    // what changed since the state written before.
    struct WrittenLayer {
        uint64_t texture = 0;
        uint64_t version = 0;
        bool visible = true;
        bool operator==(const WrittenLayer&) const = default;
    };
    struct WrittenFrame {
        Int2 size;
        bool blank = false;
        int32_t duration = 0;
        std::array<std::optional<WrittenLayer>, StoredImage::kLayerSlots> layers;
        bool operator==(const WrittenFrame&) const = default;
    };
    static WrittenFrame Written(const StoredImage& frame);
    void RememberWritten();
    // The frames of a journal record, from what was written before.
    std::vector<WorkWriter::Frame> RecordFrames();
    std::vector<WrittenFrame> written_;
    // A whole work file of this run, or one read whole at start, is there for a journal to
    // follow; off after any failure, so that the next write is whole.
    bool journalOk_ = false;
    bool journalExists_ = false;
    uint32_t workFileCrc_ = 0;
    uint64_t workFileBytes_ = 0;
    uint64_t journalBytes_ = 0;
    size_t journalRecords_ = 0;
    uint64_t wholeWrites_ = 0;

    uint64_t nextTicket_ = 0;
    std::unique_ptr<WorkWriter> writer_;
};

}  // namespace bw
