#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/services.h"

namespace bw {

// What the browser does with the app's files beyond keeping them in memory.
class BrowserStorage {
public:
    virtual ~BrowserStorage() = default;
    // Called after anything in the data folder changed: writes it back to lasting storage.
    virtual void Persist() = 0;
    // Called after a file was saved where the user expects exports: hands it over as a download.
    virtual void OfferDownload(const std::string& path) = 0;
};

// The browser's file system: the one emscripten keeps in memory (reached as on the desktop), with
// every change written back to lasting storage, and every file saved into the download folder
// also handed to the browser as a download.
class BrowserFileSystem : public FileSystem {
public:
    BrowserFileSystem(std::shared_ptr<FileSystem> files, std::string downloadFolder,
                      std::shared_ptr<BrowserStorage> storage);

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
    bool FolderExists(const std::string& path) override;
    Status CreateFolder(const std::string& path) override;

private:
    std::shared_ptr<FileSystem> files_;
    std::string downloadFolder_;
    std::shared_ptr<BrowserStorage> storage_;
};

}  // namespace bw
