#include "platform/desktop_services.h"

#include <filesystem>
#include <fstream>

namespace bw {
namespace fs = std::filesystem;

Result<std::vector<std::string>> DesktopFileSystem::ListFolders(const std::string& path) {
    std::error_code ec;
    std::vector<std::string> out;
    for (auto& e : fs::directory_iterator(path, ec))
        if (e.is_directory()) out.push_back(path + "/" + e.path().filename().string());
    if (ec) return Error{ec.message()};
    return out;
}
Result<std::vector<std::string>> DesktopFileSystem::ListFiles(const std::string& path) {
    std::error_code ec;
    std::vector<std::string> out;
    for (auto& e : fs::directory_iterator(path, ec))
        if (e.is_regular_file()) out.push_back(path + "/" + e.path().filename().string());
    if (ec) return Error{ec.message()};
    return out;
}
Result<Bytes> DesktopFileSystem::ReadFile(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    if (!f) return Error{"cannot read " + path};
    return Bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}
Status DesktopFileSystem::WriteFile(const std::string& path, const Bytes& bytes) {
    std::ofstream f(path, std::ios::binary);
    f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!f) return Error{"cannot write " + path};
    return {};
}
bool DesktopFileSystem::FileExists(const std::string& path) { return fs::is_regular_file(path); }
Status DesktopFileSystem::DeleteFile(const std::string& path) {
    std::error_code ec;
    fs::remove(path, ec);
    if (ec) return Error{ec.message()};
    return {};
}
bool DesktopFileSystem::FolderExists(const std::string& path) { return fs::is_directory(path); }
Status DesktopFileSystem::CreateFolder(const std::string& path) {
    std::error_code ec;
    fs::create_directories(path, ec);
    if (ec) return Error{ec.message()};
    return {};
}
Status DesktopGallery::SaveToAlbum(const Bytes&, const std::string&, const std::string&) { return Error{"n/a"}; }
std::optional<Int2> DesktopGallery::ReadPictureSize(const std::string&) { return std::nullopt; }
TexturePtr DesktopGallery::LoadPicture(const std::string&, int32_t) { return nullptr; }

}  // namespace bw
