#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/services.h"

namespace bw {

// How copying to lasting storage went, or why there is none.
enum class StorageOutcome {
    kKept,
    kFull,         // over the browser's quota
    kRefused,      // the browser refuses storage to this page (a private window, blocked sites)
    kUnavailable,  // the browser has no such storage
    kFailed,       // any other error, or no answer in time
};

// What the browser does with the app's files beyond keeping them in memory.
class BrowserStorage {
public:
    virtual ~BrowserStorage() = default;
    // Starts copying the entries at these paths of the in-memory files to lasting storage in one
    // transaction, each as it is when the copy starts (a file, a folder, or nothing, which
    // removes the stored one): all of them are kept, or none. `done` is called later, never
    // during the call, with the outcome.
    virtual void Commit(const std::vector<std::string>& paths,
                        std::function<void(StorageOutcome)> done) = 0;
    // Calls `then` once, about `seconds` from now.
    virtual void After(double seconds, std::function<void()> then) = 0;
    // Asks the browser to keep the stored files when it runs short of space.
    virtual void AskToKeep() = 0;
    // Called after a file was saved where the user expects exports: hands it over (a share
    // sheet or a download).
    virtual void OfferDownload(const std::string& path) = 0;
};

// The browser's file system: the one emscripten keeps in memory (reached as on the desktop),
// with every change under the kept folder copied to lasting storage, and every file saved into
// the download folder also handed to the browser. Changes are copied as soon as each operation
// ends, or, inside a save (BeginSave … EndSave), all together when it ends; while one copy
// runs, later changes wait for it. A copy that fails leaves its changes waiting, says why once
// (TakeStorageTrouble) and is tried again after kRetrySeconds.
class BrowserFileSystem : public FileSystem {
public:
    static constexpr double kRetrySeconds = 5;

    enum class Mode {
        kLasting,     // changes are copied to lasting storage
        kReadOnly,    // another tab of the app writes: nothing is copied from here
        kMemoryOnly,  // there is no lasting storage; files last until the page closes
    };

    BrowserFileSystem(std::shared_ptr<FileSystem> files, std::string keptFolder,
                      std::string downloadFolder, std::shared_ptr<BrowserStorage> storage);
    ~BrowserFileSystem() override;

    // Called by the page: how the files are kept from now on, and for kMemoryOnly, why.
    void SetMode(Mode mode, StorageOutcome why = StorageOutcome::kUnavailable);
    Mode mode() const { return mode_; }

    Result<std::vector<std::string>> ListFolders(const std::string& path) override;
    Result<std::vector<std::string>> ListFiles(const std::string& path) override;
    Result<Bytes> ReadFile(const std::string& path) override;
    Result<Bytes> ReadFileAtMost(const std::string& path, uint64_t maxBytes) override;
    Status WriteFile(const std::string& path, const Bytes& bytes) override;
    bool FileExists(const std::string& path) override;
    Status DeleteFile(const std::string& path) override;
    std::optional<uint64_t> FileSize(const std::string& path) override;
    int RemoveLeftoverTemporaries(const std::string& folder) override;
    Status RenameFile(const std::string& from, const std::string& to) override;
    Replaced ReplaceFile(const std::string& path, const Bytes& bytes, const std::string& keepOldAs,
                         bool mustKeepOld) override;
    Status AppendFile(const std::string& path, const Bytes& bytes) override;
    bool FolderExists(const std::string& path) override;
    Status CreateFolder(const std::string& path) override;
    void BeginSave() override;
    void EndSave() override;
    std::optional<std::string> TakeStorageTrouble() override;

    // The line said for each trouble.
    static std::string TroubleText(StorageOutcome why);

    // For the page and tests: changes not yet handed to lasting storage, whether a copy runs,
    // and how many copies were kept.
    size_t waitingChanges() const { return waiting_.size(); }
    bool copying() const { return copying_; }
    uint64_t keptCopies() const { return keptCopies_; }

private:
    bool Kept(const std::string& path) const;
    void Record(const std::string& path);
    void Flush();
    void Finish(std::vector<std::string> copied, StorageOutcome outcome);
    void Trouble(StorageOutcome why);

    std::shared_ptr<FileSystem> files_;
    std::string keptFolder_;
    std::string downloadFolder_;
    std::shared_ptr<BrowserStorage> storage_;
    Mode mode_ = Mode::kLasting;
    // Paths changed since the last copy started, and whether a file was written among them.
    std::set<std::string> waiting_;
    bool fileWaiting_ = false;
    int saveDepth_ = 0;
    bool copying_ = false;
    bool retryWaiting_ = false;
    bool askedToKeep_ = false;
    uint64_t keptCopies_ = 0;
    // A trouble is said once, when it begins; a kept copy ends it.
    bool troubled_ = false;
    std::optional<std::string> news_;
    // Lets callbacks that come after the file system went do nothing.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace bw
