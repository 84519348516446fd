#include "storage/save_load.h"

#include "platform/log.h"
#include "platform/services.h"

namespace bw {

std::string SaveLoad::rootPath;
std::string SaveLoad::savePath;
std::string SaveLoad::externalPath;
int32_t SaveLoad::saveDepth = 0;
int32_t SaveLoad::externalDepth = 0;

namespace {
int PieceCount(const std::string& path) {
    int n = 1;
    for (char c : path)
        if (c == '/') ++n;
    return n;
}
}  // namespace

void SaveLoad::Initialize() {
    Services& s = Services::Get();
    if (s.isAndroid) {
        rootPath = externalPath = "/storage/emulated/0";
        savePath = externalPath + "/DCIM/Brackwen";
        saveDepth = PieceCount(externalPath) - 2;
    } else {
        rootPath = externalPath = s.persistentDataPath;
        savePath = externalPath + "/Brackwen";
        saveDepth = 1;
    }
    externalDepth = 0;
    if (s.files && !s.files->FolderExists(savePath)) {
        if (Status made = s.files->CreateFolder(savePath); !made)
            Log::Write("Could not create the save folder " + savePath + ": " + made.error().message);
    }
}

Status SaveLoad::SaveImage(const StoredImage&, const std::string&) {
    return Error{"export is not available yet"};
}

}  // namespace bw
