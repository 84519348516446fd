#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/result.h"
#include "platform/services.h"

namespace bw {

// The local disk. Listings give "folder/name" in the order the system returns them; writes go
// to a temporary file beside the target that is synced and then renamed over it, and replace
// only regular files. Reads never wait: only regular files are opened.
class DesktopFileSystem : public FileSystem {
public:
    DesktopFileSystem();

    Result<std::vector<std::string>> ListFolders(const std::string& path) override;
    Result<std::vector<std::string>> ListFiles(const std::string& path) override;
    Result<Bytes> ReadFile(const std::string& path) override;
    Result<Bytes> ReadFileAtMost(const std::string& path, uint64_t maxBytes) override;
    Status WriteFile(const std::string& path, const Bytes& bytes) override;
    std::optional<uint64_t> FileSize(const std::string& path) override;
    // Removes ".NAME.PID.N.tmp" files whose process no longer runs: writes cut short by a kill.
    // Only in the folder itself, never through a link put in its place.
    int RemoveLeftoverTemporaries(const std::string& folder) override;
    bool FileExists(const std::string& path) override;
    Status DeleteFile(const std::string& path) override;
    Status RenameFile(const std::string& from, const std::string& to) override;
    Status AppendFile(const std::string& path, const Bytes& bytes) override;
    Replaced ReplaceFile(const std::string& path, const Bytes& bytes, const std::string& keepOldAs,
                         bool mustKeepOld) override;
    bool FolderExists(const std::string& path) override;
    Status CreateFolder(const std::string& path) override;
};

// On the desktop an album is the save folder itself: every album saves to albumRoot/fileName.
class DesktopGallery : public GalleryBridge {
public:
    // Picture files above this are not loaded at all.
    static constexpr uint64_t kMaxPictureFileBytes = uint64_t{64} << 20;
    // Pictures larger than this on a side are not loaded, whatever size they are asked for at.
    static constexpr int32_t kMaxLoadedSide = 4096;

    explicit DesktopGallery(std::string albumRoot, std::shared_ptr<FileSystem> files =
                                                       std::make_shared<DesktopFileSystem>());

    Status SaveToAlbum(const Bytes& bytes, const std::string& album,
                       const std::string& fileName) override;
    std::optional<Int2> ReadPictureSize(const std::string& path) override;
    // Scaled down to fit maxSize × maxSize, and held once: it is only shown.
    Result<TexturePtr> LoadPicture(const std::string& path, int32_t maxSize) override;

private:
    std::string albumRoot_;
    std::shared_ptr<FileSystem> files_;
};

// The desktop asks for nothing: every permission is held.
class DesktopPermissions : public Permissions {
public:
    bool IsGranted(const std::string&) override { return true; }
    void Request(const std::string&) override {}
};

}  // namespace bw
