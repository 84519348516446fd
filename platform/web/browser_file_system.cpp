#include "platform/web/browser_file_system.h"

#include <utility>

namespace bw {
namespace {

std::string FolderOf(const std::string& path) {
    size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace

BrowserFileSystem::BrowserFileSystem(std::shared_ptr<FileSystem> files, std::string downloadFolder,
                                     std::shared_ptr<BrowserStorage> storage)
    : files_(std::move(files)),
      downloadFolder_(std::move(downloadFolder)),
      storage_(std::move(storage)) {}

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

// A failed change may still have changed something (a temporary left behind, a file gone), so
// lasting storage follows after every attempt, not only after the ones that worked.
Status BrowserFileSystem::WriteFile(const std::string& path, const Bytes& bytes) {
    Status written = files_->WriteFile(path, bytes);
    storage_->Persist();
    if (written && FolderOf(path) == downloadFolder_) storage_->OfferDownload(path);
    return written;
}

bool BrowserFileSystem::FileExists(const std::string& path) {
    return files_->FileExists(path);
}

Status BrowserFileSystem::DeleteFile(const std::string& path) {
    Status deleted = files_->DeleteFile(path);
    storage_->Persist();
    return deleted;
}

std::optional<uint64_t> BrowserFileSystem::FileSize(const std::string& path) {
    return files_->FileSize(path);
}

int BrowserFileSystem::RemoveLeftoverTemporaries(const std::string& folder) {
    int removed = files_->RemoveLeftoverTemporaries(folder);
    if (removed > 0) storage_->Persist();
    return removed;
}

Status BrowserFileSystem::RenameFile(const std::string& from, const std::string& to) {
    Status renamed = files_->RenameFile(from, to);
    storage_->Persist();
    return renamed;
}

bool BrowserFileSystem::FolderExists(const std::string& path) {
    return files_->FolderExists(path);
}

Status BrowserFileSystem::CreateFolder(const std::string& path) {
    Status created = files_->CreateFolder(path);
    storage_->Persist();
    return created;
}

}  // namespace bw
