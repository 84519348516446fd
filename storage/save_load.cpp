#include "storage/save_load.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "platform/log.h"
#include "platform/picture_codec.h"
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
    if (!s.files) return;
    if (!s.files->FolderExists(savePath)) {
        if (Status made = s.files->CreateFolder(savePath); !made)
            Log::Write("Could not create the save folder " + savePath + ": " +
                       made.error().message);
        return;
    }
    // An export killed part-way leaves its temporary beside the picture it was writing.
    if (int removed = s.files->RemoveLeftoverTemporaries(savePath); removed > 0) {
        Log::Write("Removed " + std::to_string(removed) +
                   (removed == 1 ? " unfinished file" : " unfinished files") +
                   " left in the save folder by an export that was cut short");
    }
}

std::vector<uint8_t> SaveLoad::Flatten(const StoredImage& image) {
    const size_t count = static_cast<size_t>(image.size.x) * static_cast<size_t>(image.size.y);
    std::vector<uint8_t> out(count * 4, 0);
    FlattenRows(image, 0, image.size.y, out.data());
    return out;
}

void SaveLoad::FlattenRows(const StoredImage& image, int32_t firstRow, int32_t endRow,
                           uint8_t* out) {
    if (image.size.x <= 0 || firstRow < 0 || endRow > image.size.y || firstRow >= endRow) return;
    const size_t width = static_cast<size_t>(image.size.x);
    const size_t whole = width * static_cast<size_t>(image.size.y) * 4;
    const size_t offset = width * static_cast<size_t>(firstRow) * 4;
    const size_t count = width * static_cast<size_t>(endRow - firstRow);
    std::memset(out, 0, count * 4);
    for (int s = 0; s < StoredImage::kLayerSlots; ++s) {
        const ImageLayer* layer = image.layers[s].get();
        if (!layer || !layer->tex) continue;
        const std::vector<uint8_t>& in = layer->tex->bytes();
        if (in.size() != whole) continue;
        if (s == 0) {
            std::memcpy(out, in.data() + offset, count * 4);
            continue;
        }
        // Stored alphas are bytes and byte → float is strictly increasing, so comparing bytes
        // decides exactly as comparing the colours' float alphas would, and a copied byte reads
        // back as the same float.
        const uint8_t* src = in.data() + offset;
        uint8_t* dst = out;
        for (size_t i = 0; i < count; ++i, src += 4, dst += 4)
            if (src[3] >= dst[3]) std::memcpy(dst, src, 4);
    }
}

const uint8_t* SaveLoad::FlatRows(const StoredImage& image, int32_t firstRow, int32_t endRow,
                                  std::vector<uint8_t>& scratch) {
    const size_t width = static_cast<size_t>(std::max(image.size.x, 0));
    const ImageLayer* base = image.layers[0].get();
    bool alone = base && base->tex &&
                 base->tex->bytes().size() == width * static_cast<size_t>(image.size.y) * 4;
    for (int s = 1; alone && s < StoredImage::kLayerSlots; ++s)
        alone = !image.layers[s];
    if (alone && firstRow >= 0 && firstRow <= endRow && endRow <= image.size.y)
        return base->tex->bytes().data() + width * static_cast<size_t>(firstRow) * 4;
    scratch.resize(width * static_cast<size_t>(std::max(endRow - firstRow, 0)) * 4);
    FlattenRows(image, firstRow, endRow, scratch.data());
    return scratch.data();
}

Status SaveLoad::SaveImage(const StoredImage& image, const std::string& fileName) {
    // The save menu only passes letters, numbers, '_' and '-'; anything that could leave the
    // save folder is refused here all the same.
    if (fileName == "." || fileName == ".." ||
        fileName.find_first_of(std::string("/\0", 2)) != std::string::npos) {
        return Error{"\"" + fileName + "\" is not a file name"};
    }
    if (image.size.x <= 0 || image.size.y <= 0) return Error{"the frame has no pixels"};
    if (!image.layers[0]) return Error{"the frame has no base layer"};

    std::vector<uint8_t> pixels = Flatten(image);
    Result<Bytes> png = EncodePngRgba(pixels.data(), image.size.x, image.size.y);
    if (!png) return png.error();
    return SaveFile(*png, fileName + ".png");
}

Status SaveLoad::SaveFile(const Bytes& bytes, const std::string& name) {
    if (name.empty() || name == "." || name == ".." ||
        name.find_first_of(std::string("/\0", 2)) != std::string::npos) {
        return Error{"\"" + name + "\" is not a file name"};
    }
    Services& services = Services::Get();
    if (!services.files) return Error{"no file system is available"};
    FileSystem& files = *services.files;
    // The folder was made at start-up; someone may have removed it since.
    if (!files.FolderExists(savePath)) {
        Log::Write("The save folder " + savePath + " is missing; making it again");
        if (Status made = files.CreateFolder(savePath); !made) return made;
    }

    const std::string path = savePath + "/" + name;
    if (!services.isAndroid) return files.WriteFile(path, bytes);

    if (files.FileExists(path))
        if (Status gone = files.DeleteFile(path); !gone) return gone;
    if (!services.gallery) return Error{"no gallery is available"};
    return services.gallery->SaveToAlbum(bytes, kAlbum, name);
}

}  // namespace bw
