#pragma once

#include <string>

#include "platform/services.h"

namespace bw {

class DesktopFileSystem : public FileSystem {
public:
    Result<std::vector<std::string>> ListFolders(const std::string& path) override;
    Result<std::vector<std::string>> ListFiles(const std::string& path) override;
    Result<Bytes> ReadFile(const std::string& path) override;
    Status WriteFile(const std::string& path, const Bytes& bytes) override;
    bool FileExists(const std::string& path) override;
    Status DeleteFile(const std::string& path) override;
    bool FolderExists(const std::string& path) override;
    Status CreateFolder(const std::string& path) override;
};

class DesktopGallery : public GalleryBridge {
public:
    explicit DesktopGallery(std::string albumRoot) : albumRoot_(std::move(albumRoot)) {}
    Status SaveToAlbum(const Bytes& bytes, const std::string& album, const std::string& fileName) override;
    std::optional<Int2> ReadPictureSize(const std::string& path) override;
    TexturePtr LoadPicture(const std::string& path, int32_t maxSize) override;

private:
    std::string albumRoot_;
};

class DesktopPermissions : public Permissions {
public:
    bool IsGranted(const std::string&) override { return true; }
    void Request(const std::string&) override {}
};

}  // namespace bw
