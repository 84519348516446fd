#include "storage/autosave.h"

#include <algorithm>
#include <utility>

#include "editor/pixel_editor.h"
#include "platform/log.h"
#include "platform/services.h"
#include "storage/work_journal.h"
#include "storage/work_serializer.h"
#include "tools/pixel_tool.h"
#include "ui/notice.h"

namespace bw {
namespace {

// Frames of the work always have their time; the file holds only what a reader accepts.
int32_t FrameDuration(const StoredImage& frame) {
    return std::clamp(frame.duration > 0 ? frame.duration : Document::kDefaultTiming, 1,
                      work_file::kMaxTiming);
}

}  // namespace

Autosave::Autosave() = default;

Autosave::~Autosave() {
    // The writer finishes the write in progress before it goes.
    writer_.reset();
}

void Autosave::Start() {
    Services& services = Services::Get();
    if (!editor || !services.files || services.persistentDataPath.empty()) return;
    files_ = services.files;
    shelf_.emplace(files_, services.persistentDataPath);
    UsePaths(shelf_->LastOpen());
    writer_ = std::make_unique<WorkWriter>(background);
    enabled_ = true;
    // What a write killed half-way left behind; the files themselves are whole.
    files_->RemoveLeftoverTemporaries(services.persistentDataPath);
    if (editor->adoptedWork()) {
        // The work went on from a scene built before, which kept it: the file there is its own
        // when it is whole.
        Result<Bytes> bytes = files_->ReadFileAtMost(path_, work_file::kMaxFileBytes);
        workIsGood_ = bytes && LooksWhole(*bytes);
    } else {
        Restore();
    }
    // What is on screen now is what the file holds (or the fresh start): nothing to write yet.
    TakeAsWritten();
    documentNotices_ = editor->document().notices().Subscribe([this](const Change&) { Changed(); });
    sessionNotices_ = editor->session().notices().Subscribe([this](const Change&) {
        sessionChanged_ = true;
        Changed();
    });
}

void Autosave::UsePaths(int number) {
    project_ = number;
    path_ = shelf_->PathOf(number);
    backupPath_ = path_ + kBackupSuffix;
    journalPath_ = path_ + kJournalSuffix;
}

void Autosave::TakeAsWritten() {
    savedRevision_ = editor->document().revision();
    savedSettings_ = CaptureSettings(editor->document(), editor->session(), ToolIds());
    savedCopy_ = editor->session().copyBuffer().get();
    savedCopyVersion_ = savedCopy_ ? savedCopy_->appliedVersion() : 0;
    sessionChanged_ = false;
    dirtySince_.reset();
}

void Autosave::ForgetFiles() {
    restored_ = Restored::kNothing;
    workIsGood_ = false;
    journalOk_ = false;
    journalExists_ = false;
    workFileCrc_ = 0;
    workFileBytes_ = 0;
    journalBytes_ = 0;
    journalRecords_ = 0;
    written_.clear();
    cache_.clear();
    retryAt_ = 0;
    failing_ = false;
    backupFailing_ = false;
}

void Autosave::Open(int number) {
    ForgetFiles();
    UsePaths(number);
    // A selection belongs to the work it was made in.
    editor->session().SetSelection({});
    Restore();
    const bool blank = restored_ == Restored::kNothing || restored_ == Restored::kNeither;
    if (blank) {
        editor->StartBlankWork();
        editor->history().Clear();
        editor->ShowWork();
    }
    TakeAsWritten();
    if (Status s = shelf_->RememberOpen(number); !s) Log::Write("Projects: " + s.error().message);
    // A new project is on the disk at once, so that it is listed with the others.
    if (blank && !files_->FileExists(path_)) Write();
}

bool Autosave::OpenProject(int number) {
    if (!enabled_ || number < 1 || number > ProjectShelf::kMaxNumber) return false;
    // Pixels that float over the frame are the open work's: put down before it is written.
    editor->CommitFloating();
    SaveNow();
    if (failing_ || Dirty()) {
        Say("The work could not be kept, so it stays open.",
            "Projects: not opening " + shelf_->PathOf(number) + ": the open work is not written");
        return false;
    }
    Open(number);
    return true;
}

int Autosave::FreeNumber() const {
    // The open work has its number even before its first write.
    return std::min(std::max(shelf_->NextNumber(), project_ + 1), ProjectShelf::kMaxNumber);
}

bool Autosave::NewProject() {
    if (!enabled_) return false;
    return OpenProject(FreeNumber());
}

Result<int> Autosave::DuplicateProject(const std::string& name) {
    if (!enabled_) return Error{"works are not kept"};
    // The copy has what the canvas shows, floating pixels put down.
    editor->CommitFloating();
    Wait();
    WorkSettings settings = CaptureSettings(editor->document(), editor->session(), ToolIds());
    settings.name = name.substr(0, Document::kMaxNameBytes);
    Result<Bytes> bytes = EncodeWork(
        PackWork(settings, editor->document().frames(), editor->session().copyBuffer().get()));
    if (!bytes) return bytes.error();
    const int number = FreeNumber();
    if (Status s = files_->WriteFile(shelf_->PathOf(number), *bytes); !s) return s.error();
    return number;
}

Status Autosave::DeleteProject() {
    if (!enabled_) return Error{"works are not kept"};
    // Nothing more of this work is written: it goes.
    Wait();
    TakeAsWritten();
    if (Status s = shelf_->Delete(project_); !s) return s;
    std::vector<int> left = shelf_->Numbers();
    Open(left.empty() ? shelf_->NextNumber() : left.front());
    return {};
}

Result<int> Autosave::ImportProject(const Bytes& workFile, const std::string& name) {
    if (!enabled_) return Error{"works are not kept"};
    Result<RestoredWork> read = DecodeWork(workFile, {.onlyFirstFrame = true});
    if (!read) return read.error();
    const int number = FreeNumber();
    if (Status s = files_->WriteFile(shelf_->PathOf(number), workFile); !s) return s.error();
    if (!OpenProject(number)) return Error{"the open work could not be kept"};
    if (editor->document().name().empty())
        editor->document().SetName(name.substr(0, Document::kMaxNameBytes));
    return number;
}

std::vector<std::string> Autosave::ToolIds() const {
    std::vector<std::string> ids;
    for (const PixelTool* t : editor->tools)
        ids.push_back(t ? t->toolId : std::string());
    return ids;
}

void Autosave::Restore() {
    const bool hasWork = files_->FileExists(path_);
    const bool hasBackup = files_->FileExists(backupPath_);
    if (!hasWork && !hasBackup) return;

    auto read = [&](const std::string& path) -> Result<RestoredWork> {
        Result<Bytes> bytes = files_->ReadFileAtMost(path, work_file::kMaxFileBytes);
        if (!bytes) return bytes.error();
        return DecodeWork(*bytes);
    };
    // The work file with the journal after it, which only the work file itself has.
    auto readWithJournal = [&]() -> Result<RestoredWork> {
        Result<Bytes> bytes = files_->ReadFileAtMost(path_, work_file::kMaxFileBytes);
        if (!bytes) return bytes.error();
        Bytes journal;
        if (files_->FileExists(journalPath_)) {
            Result<Bytes> j = files_->ReadFileAtMost(journalPath_, work_file::kMaxFileBytes);
            if (j) journal = std::move(*j);
        }
        JournalRead taken;
        Result<RestoredWork> work = DecodeWork(*bytes, journal, &taken);
        if (work) {
            // A journal with something unreadable at its end is folded into a new file at the
            // first write, so that nothing is appended after it.
            journalOk_ = taken.whole && work->version == work_file::kVersion;
            journalExists_ = !journal.empty();
            workFileCrc_ = WorkFileCrc(*bytes);
            workFileBytes_ = bytes->size();
            journalBytes_ = journal.size();
            journalRecords_ = taken.records;
        }
        return work;
    };
    auto apply = [&](RestoredWork work) {
        ApplyWork(std::move(work), editor->document(), editor->session(), ToolIds());
        editor->history().Clear();
        editor->ShowWork();
    };
    std::string workError;
    if (hasWork) {
        Result<RestoredWork> work = readWithJournal();
        if (work) {
            apply(std::move(*work));
            restored_ = Restored::kWork;
            workIsGood_ = true;
            RememberWritten();
            return;
        }
        workError = work.error().message;
    }
    std::string backupError;
    if (hasBackup) {
        Result<RestoredWork> backup = read(backupPath_);
        if (backup) {
            apply(std::move(*backup));
            restored_ = Restored::kBackup;
            if (hasWork)
                Say("The saved work was damaged; its backup is back.",
                    "Autosave: " + path_ + ": " + workError + "; restored " + backupPath_);
            else
                Say("The work is back from its backup.",
                    "Autosave: no " + path_ + "; restored " + backupPath_);
            return;
        }
        backupError = backup.error().message;
    }
    restored_ = Restored::kNeither;
    std::string line = "Autosave: ";
    if (hasWork) line += path_ + ": " + workError;
    if (hasWork && hasBackup) line += "; ";
    if (hasBackup) line += backupPath_ + ": " + backupError;
    Say("The saved work could not be read; this is a new one.", line + "; starting a new work");
}

void Autosave::Say(const std::string& noticeText, const std::string& logLine) {
    Log::Write(logLine);
    if (notice) notice->Show(noticeText);
}

void Autosave::Changed() {
    if (!dirtySince_) dirtySince_ = engine().time();
}

bool Autosave::Dirty() {
    const Session& session = editor->session();
    if (editor->document().revision() != savedRevision_) return true;
    const PixelTexture* copy = session.copyBuffer().get();
    if (copy != savedCopy_ || (copy && copy->appliedVersion() != savedCopyVersion_)) return true;
    if (!sessionChanged_) return false;
    // A change of the session that leaves the file as it was (playback, a tool chosen and
    // chosen back) is nothing to write.
    if (CaptureSettings(editor->document(), session, ToolIds()) != savedSettings_) return true;
    sessionChanged_ = false;
    return false;
}

PicturePixelsPtr Autosave::Pixels(const PixelTexture& texture) {
    CacheEntry& entry = cache_[texture.id()];
    if (!entry.pixels || entry.version != texture.appliedVersion()) {
        entry.pixels = std::make_shared<PicturePixels>(texture);
        entry.version = texture.appliedVersion();
    }
    entry.seen = generation_;
    return entry.pixels;
}

std::string Autosave::DamagedPath() const {
    const std::string base = path_ + kDamagedSuffix;
    if (!files_->FileExists(base)) return base;
    for (int n = 2; n < 1000; ++n) {
        std::string name = base + "-" + std::to_string(n);
        if (!files_->FileExists(name)) return name;
    }
    return base + "-last";
}

Autosave::WrittenFrame Autosave::Written(const StoredImage& frame) {
    WrittenFrame w;
    w.size = frame.size;
    w.blank = frame.blank;
    w.duration = frame.duration;
    for (size_t k = 0; k < frame.layers.size(); ++k)
        if (const ImageLayer* layer = frame.layers[k].get())
            w.layers[k] =
                WrittenLayer{layer->tex->id(), layer->tex->appliedVersion(), layer->visible};
    return w;
}

void Autosave::RememberWritten() {
    written_.clear();
    for (const ImagePtr& image : editor->document().frames())
        written_.push_back(Written(*image));
}

std::vector<WorkWriter::Frame> Autosave::RecordFrames() {
    // Where each unchanged picture lies in what was written before.
    std::unordered_map<uint64_t, std::pair<int32_t, int32_t>> at;
    std::unordered_map<uint64_t, int32_t> frameOf;  // by the texture of its first layer
    for (size_t j = 0; j < written_.size(); ++j) {
        for (size_t k = 0; k < written_[j].layers.size(); ++k)
            if (const auto& l = written_[j].layers[k])
                at.emplace(l->texture ^ (l->version << 40),
                           std::pair{static_cast<int32_t>(j), static_cast<int32_t>(k)});
        if (written_[j].layers[0])
            frameOf.emplace(written_[j].layers[0]->texture, static_cast<int32_t>(j));
    }
    std::vector<WorkWriter::Frame> frames;
    frames.reserve(editor->document().frames().size());
    for (const ImagePtr& image : editor->document().frames()) {
        const WrittenFrame now = Written(*image);
        WorkWriter::Frame f;
        f.size = image->size;
        f.blank = image->blank;
        f.duration = FrameDuration(*image);
        if (now.layers[0]) {
            auto j = frameOf.find(now.layers[0]->texture);
            if (j != frameOf.end() && written_[static_cast<size_t>(j->second)] == now) {
                f.same = j->second;
                frames.push_back(std::move(f));
                continue;
            }
        }
        for (int k = 0; k < StoredImage::kLayerSlots; ++k) {
            const ImageLayer* layer = image->layers[static_cast<size_t>(k)].get();
            if (!layer) continue;
            WorkWriter::Layer out{layer->visible, nullptr, -1, -1};
            auto kept = at.find(layer->tex->id() ^ (layer->tex->appliedVersion() << 40));
            const bool same = kept != at.end() &&
                              written_[static_cast<size_t>(kept->second.first)]
                                      .layers[static_cast<size_t>(kept->second.second)]
                                      ->texture == layer->tex->id() &&
                              written_[static_cast<size_t>(kept->second.first)].size == image->size;
            if (same) {
                out.fromFrame = kept->second.first;
                out.fromSlot = kept->second.second;
            } else {
                out.pixels = Pixels(*layer->tex);
            }
            f.layers[static_cast<size_t>(k)] = out;
        }
        frames.push_back(std::move(f));
    }
    return frames;
}

void Autosave::Write() {
    const Document& document = editor->document();
    const Session& session = editor->session();
    ++generation_;
    WorkWriter::Job job;
    job.ticket = ++nextTicket_;
    job.files = files_;
    job.path = path_;
    job.journalPath = journalPath_;
    job.settings = CaptureSettings(document, session, ToolIds());
    const TexturePtr& copy = session.copyBuffer();
    const bool exists = files_->FileExists(path_);
    const bool whole = !journalOk_ || !workIsGood_ || !exists ||
                       journalBytes_ > std::max<uint64_t>(workFileBytes_, kJournalSlack) ||
                       journalRecords_ >= kMostRecords;
    if (whole) {
        if (exists) {
            // A file this app could not read is kept aside, never written over.
            job.oldIsDamaged = !workIsGood_;
            job.keepOldAs = workIsGood_ ? backupPath_ : DamagedPath();
        }
        job.frames.reserve(document.frames().size());
        for (const ImagePtr& image : document.frames()) {
            WorkWriter::Frame f;
            f.size = image->size;
            f.blank = image->blank;
            f.duration = FrameDuration(*image);
            for (int k = 0; k < StoredImage::kLayerSlots; ++k)
                if (const ImageLayer* layer = image->layers[static_cast<size_t>(k)].get())
                    f.layers[static_cast<size_t>(k)] =
                        WorkWriter::Layer{layer->visible, Pixels(*layer->tex), -1, -1};
            job.frames.push_back(std::move(f));
        }
        if (copy) {
            job.copySize = copy->size();
            job.copy = Pixels(*copy);
        }
        ++wholeWrites_;
    } else {
        job.journal = true;
        job.newJournal = !journalExists_;
        job.workFileCrc = workFileCrc_;
        job.frames = RecordFrames();
        const bool copySame =
            copy.get() == savedCopy_ && (!copy || copy->appliedVersion() == savedCopyVersion_);
        job.copyKind = !copy      ? WorkWriter::Job::Copy::kNone
                       : copySame ? WorkWriter::Job::Copy::kSame
                                  : WorkWriter::Job::Copy::kNew;
        if (job.copyKind == WorkWriter::Job::Copy::kNew) {
            job.copySize = copy->size();
            job.copy = Pixels(*copy);
        }
        // Pictures named by the record stay packed for the next whole file.
        for (const ImagePtr& image : document.frames())
            for (const auto& layer : image->layers)
                if (layer) {
                    auto it = cache_.find(layer->tex->id());
                    if (it != cache_.end()) it->second.seen = generation_;
                }
        if (copy)
            if (auto it = cache_.find(copy->id()); it != cache_.end())
                it->second.seen = generation_;
    }
    // Layers gone from the work (deleted frames, replaced layers) are not kept packed.
    std::erase_if(cache_, [&](const auto& item) { return item.second.seen != generation_; });

    RememberWritten();
    savedRevision_ = document.revision();
    savedSettings_ = job.settings;
    savedCopy_ = copy.get();
    savedCopyVersion_ = savedCopy_ ? savedCopy_->appliedVersion() : 0;
    sessionChanged_ = false;
    dirtySince_.reset();
    inFlight_ = true;
    writer_->Submit(std::move(job));
}

void Autosave::TakeOutcomes() {
    for (WorkWriter::Outcome& out : writer_->TakeOutcomes()) {
        if (out.ticket == nextTicket_) inFlight_ = false;
        if (out.saved && out.journal) {
            journalBytes_ = journalExists_ ? journalBytes_ + out.bytes : out.bytes;
            journalExists_ = true;
            ++journalRecords_;
            failing_ = false;
            continue;
        }
        if (out.saved) {
            // The file there now is one this app wrote whole; a damaged one was kept aside.
            workIsGood_ = true;
            failing_ = false;
            journalOk_ = true;
            journalExists_ = false;
            workFileCrc_ = out.workFileCrc;
            workFileBytes_ = out.bytes;
            journalBytes_ = 0;
            journalRecords_ = 0;
            // The new file is whole; only the backup is older than it should be.
            if (!out.backup && !backupFailing_)
                Log::Write("Autosave: " + out.backup.error().message);
            backupFailing_ = !out.backup;
            continue;
        }
        // Written again at the next try, changed or not, and whole: a record could follow
        // nothing sound.
        journalOk_ = false;
        savedRevision_ = ~uint64_t{0};
        if (!dirtySince_) dirtySince_ = engine().time();
        retryAt_ = engine().time() + kRetryDelay;
        if (!failing_) {
            failing_ = true;
            Say("The work could not be kept: " + out.saved.error().message,
                "Autosave: " + out.saved.error().message);
        }
    }
}

void Autosave::Update() {
    if (!enabled_) return;
    TakeOutcomes();
    if (std::optional<std::string> trouble = files_->TakeStorageTrouble())
        Say(*trouble, "Autosave: " + *trouble);
    if (!dirtySince_) return;
    if (!Dirty()) {
        dirtySince_.reset();
        return;
    }
    const double t = engine().time();
    if (t < retryAt_) return;
    // One write at a time: a record names the state the write before it left.
    if (inFlight_) return;
    const double age = t - *dirtySince_;
    if ((age >= kDelay && !editor->stroking()) || age >= kLongestDelay) Write();
}

double Autosave::NextFrameDue() const {
    if (!enabled_) return Engine::kNever;
    // A write on its way: its outcome is looked at soon after, so that a failure is said.
    double due = inFlight_ ? engine().time() + 0.05 : Engine::kNever;
    if (dirtySince_) due = std::min(due, std::max(retryAt_, *dirtySince_ + kDelay));
    return due;
}

void Autosave::SaveNow() {
    if (!enabled_) return;
    Wait();
    if (Dirty()) Write();
    Wait();
}

void Autosave::Wait() {
    if (!enabled_) return;
    writer_->Wait();
    TakeOutcomes();
}

void Autosave::OnApplicationPause(bool paused) {
    if (paused) SaveNow();
}

void Autosave::OnApplicationQuit() {
    SaveNow();
}

}  // namespace bw
