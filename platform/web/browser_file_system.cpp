/*
 * Passes file operations to an underlying file system and copies changes below one folder to the
 * browser's lasting storage. An operation that changes files notes the affected paths in a waiting
 * set, and a flush hands the whole set to the storage as one commit unless a save is open, a copy
 * is running or the mode forbids it. The storage answers later: success flushes what gathered
 * meanwhile, while failure puts the paths back and sets a timer for another try. The reading
 * operations go straight through.
 */
#include "platform/web/browser_file_system.h"

#include <utility>

#include "platform/log.h"

namespace bw {
namespace {

// Works on the text of the path alone: "/out/a.png" gives "/out", "/a.png" gives "/" and "a.png"
// gives ".".
std::string FolderOf(const std::string& path) {
    size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace

BrowserFileSystem::BrowserFileSystem(std::shared_ptr<FileSystem> files, std::string keptFolder,
                                     std::string downloadFolder,
                                     std::shared_ptr<BrowserStorage> storage)
    : files_(std::move(files)),
      keptFolder_(std::move(keptFolder)),
      downloadFolder_(std::move(downloadFolder)),
      storage_(std::move(storage)) {}

BrowserFileSystem::~BrowserFileSystem() = default;

std::string BrowserFileSystem::TroubleText(StorageOutcome why) {
    const char* kept = ": the work is kept only until this page closes";
    switch (why) {
        case StorageOutcome::kKept:
            return {};
        case StorageOutcome::kFull:
            return std::string("Storage is full") + kept;
        case StorageOutcome::kRefused:
            return std::string("Storage is refused to this page") + kept;
        case StorageOutcome::kUnavailable:
            return std::string("This browser has no storage") + kept;
        case StorageOutcome::kFailed:
            break;
    }
    // kFailed leaves the switch for this line, which also answers for a value outside the
    // enumeration.
    return std::string("Storage failed") + kept;
}

// Changes are noted in every mode, so switching to kLasting starts a copy of what gathered before,
// unless a save or a copy is still under way.
void BrowserFileSystem::SetMode(Mode mode, StorageOutcome why) {
    mode_ = mode;
    if (mode == Mode::kMemoryOnly) Trouble(why);
    Flush();
}

// True for paths strictly below the kept folder. With "/kept", the path "/kept/a" counts, but
// "/kept" itself does not, nor does "/kept2/a", which the test for the slash rules out.
bool BrowserFileSystem::Kept(const std::string& path) const {
    return path.size() > keptFolder_.size() && path.starts_with(keptFolder_) &&
           path[keptFolder_.size()] == '/';
}

// A change that failed may still have changed something (a file gone, a folder made), so every
// attempt is recorded: the copy takes whatever is there when it starts.
void BrowserFileSystem::Record(const std::string& path) {
    if (Kept(path)) waiting_.insert(path);
}

// Starts a copy if one may start now, and otherwise leaves the changes waiting. Whatever lifts one
// of these conditions has to call it again, as SetMode, EndSave and Finish do.
void BrowserFileSystem::Flush() {
    if (mode_ != Mode::kLasting || saveDepth_ > 0 || copying_ || waiting_.empty()) return;
    std::vector<std::string> changes(waiting_.begin(), waiting_.end());
    // Emptied before the copy starts, so that a path changed while it runs is noted afresh and
    // goes into the next copy.
    waiting_.clear();
    copying_ = true;
    // The browser may clear a site's storage under pressure unless asked not to; asked once
    // the user has made something worth keeping.
    if (std::exchange(fileWaiting_, false) && !askedToKeep_) {
        askedToKeep_ = true;
        storage_->AskToKeep();
    }
    // The callback may outlive this object. It holds a weak pointer because a shared one would
    // keep the flag alive and hide that the object is gone.
    std::weak_ptr<bool> alive = alive_;
    storage_->Commit(changes, [this, alive, changes](StorageOutcome outcome) mutable {
        if (!alive.expired()) Finish(std::move(changes), outcome);
    });
}

void BrowserFileSystem::Finish(std::vector<std::string> copied, StorageOutcome outcome) {
    // Must come before the Flush below, which returns at once while a copy is marked as running.
    copying_ = false;
    if (outcome == StorageOutcome::kKept) {
        ++keptCopies_;
        if (troubled_) Log::Write("Storage: the work is kept in the browser's storage again");
        troubled_ = false;
        Flush();
        return;
    }
    // Tried again with whatever a newer change did not replace.
    waiting_.insert(copied.begin(), copied.end());
    Trouble(outcome);
    // A new change can start a copy before the timer fires. If that copy fails too, the timer
    // already set serves for both.
    if (mode_ == Mode::kLasting && !retryWaiting_) {
        retryWaiting_ = true;
        std::weak_ptr<bool> alive = alive_;
        storage_->After(kRetrySeconds, [this, alive] {
            if (alive.expired()) return;
            retryWaiting_ = false;
            Flush();
        });
    }
}

// Repeated failures stay silent until a kept copy resets troubled_, so retrying every few seconds
// does not repeat the message.
void BrowserFileSystem::Trouble(StorageOutcome why) {
    if (troubled_) return;
    troubled_ = true;
    news_ = TroubleText(why);
}

std::optional<std::string> BrowserFileSystem::TakeStorageTrouble() {
    return std::exchange(news_, std::nullopt);
}

void BrowserFileSystem::BeginSave() {
    ++saveDepth_;
}

// Saves may nest: after two BeginSave calls the first EndSave leaves the depth at 1 and copies
// nothing. The depth stops at zero, so a surplus call cannot disturb the next save.
void BrowserFileSystem::EndSave() {
    if (saveDepth_ > 0) --saveDepth_;
    Flush();
}

Result<std::vector<std::string>> BrowserFileSystem::ListFolders(const std::string& path) {
    return files_->ListFolders(path);
}

Result<std::vector<std::string>> BrowserFileSystem::ListFiles(const std::string& path) {
    return files_->ListFiles(path);
}

Result<Bytes> BrowserFileSystem::ReadFile(const std::string& path) {
    return files_->ReadFile(path);
}

Result<Bytes> BrowserFileSystem::ReadFileAtMost(const std::string& path, uint64_t maxBytes) {
    return files_->ReadFileAtMost(path, maxBytes);
}

Status BrowserFileSystem::WriteFile(const std::string& path, const Bytes& bytes) {
    Status written = files_->WriteFile(path, bytes);
    Record(path);
    // Set before Flush, which reads it to decide whether to ask the browser to keep the files.
    fileWaiting_ = fileWaiting_ || Kept(path);
    Flush();
    // Compares the folder exactly, so a file in a subfolder of the download folder is not offered.
    if (written && FolderOf(path) == downloadFolder_) storage_->OfferDownload(path);
    return written;
}

bool BrowserFileSystem::FileExists(const std::string& path) {
    return files_->FileExists(path);
}

Status BrowserFileSystem::DeleteFile(const std::string& path) {
    Status deleted = files_->DeleteFile(path);
    Record(path);
    Flush();
    return deleted;
}

std::optional<uint64_t> BrowserFileSystem::FileSize(const std::string& path) {
    return files_->FileSize(path);
}

int BrowserFileSystem::RemoveLeftoverTemporaries(const std::string& folder) {
    // The removal reports just a count, so the names are found by listing the files first and
    // checking afterwards which are gone.
    Result<std::vector<std::string>> before = files_->ListFiles(folder);
    int removed = files_->RemoveLeftoverTemporaries(folder);
    if (removed > 0 && before) {
        for (const std::string& path : *before)
            if (!files_->FileExists(path)) Record(path);
        Flush();
    }
    return removed;
}

Status BrowserFileSystem::RenameFile(const std::string& from, const std::string& to) {
    Status renamed = files_->RenameFile(from, to);
    // Both names are noted before the one Flush, so the old entry's removal and the new entry can
    // go in the same commit.
    Record(from);
    Record(to);
    Flush();
    return renamed;
}

FileSystem::Replaced BrowserFileSystem::ReplaceFile(const std::string& path, const Bytes& bytes,
                                                    const std::string& keepOldAs,
                                                    bool mustKeepOld) {
    // Both names are copied in the one save the new file and the old one belong to.
    SaveScope save(*this);
    Replaced replaced = files_->ReplaceFile(path, bytes, keepOldAs, mustKeepOld);
    Record(path);
    // An empty name is ignored here, since Kept accepts only paths longer than the kept folder's.
    Record(keepOldAs);
    fileWaiting_ = fileWaiting_ || Kept(path);
    return replaced;
}

Status BrowserFileSystem::AppendFile(const std::string& path, const Bytes& bytes) {
    Status appended = files_->AppendFile(path, bytes);
    Record(path);
    fileWaiting_ = fileWaiting_ || Kept(path);
    Flush();
    return appended;
}

bool BrowserFileSystem::FolderExists(const std::string& path) {
    return files_->FolderExists(path);
}

Status BrowserFileSystem::CreateFolder(const std::string& path) {
    Status created = files_->CreateFolder(path);
    // The missing parents were made too.
    for (size_t slash = keptFolder_.size() + 1; slash < path.size(); ++slash) {
        // With "/kept" and "/kept/a/b/c", the search starts at index 6 and finds the slashes at 7
        // and 9, which records "/kept/a" and "/kept/a/b". The full path is recorded after the
        // loop.
        slash = path.find('/', slash);
        if (slash == std::string::npos) break;
        Record(path.substr(0, slash));
    }
    Record(path);
    Flush();
    return created;
}

}  // namespace bw
