/*
 * Flattens frames to RGBA pixels and writes pictures and other files into the save folder.
 * Initialize has to run first, since it sets the shared paths that SaveFile builds on. SaveImage
 * flattens a frame, encodes it as PNG and passes the bytes to SaveFile, which writes the file
 * itself or, on Android, hands it to the gallery. Flatten, FlattenRows and FlatRows follow the
 * same rule for a frame whose one layer is taken as it is, so a picture read in bands matches one
 * read whole.
 */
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
// Counts one more than the slashes, so a leading slash adds an empty piece: "/storage/emulated/0"
// gives 4, which makes saveDepth 2 on Android.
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
        // A folder that was missing until now can hold no leftovers, so the clean-up below is
        // skipped.
        return;
    }
    // An export killed part-way leaves its temporary beside the picture it was writing.
    if (int removed = s.files->RemoveLeftoverTemporaries(savePath); removed > 0) {
        Log::Write("Removed " + std::to_string(removed) +
                   (removed == 1 ? " unfinished file" : " unfinished files") +
                   " left in the save folder by an export that was cut short");
    }
}

std::vector<uint8_t> SaveLoad::Flatten(const StoredImage& image, const LayerInfos& layers) {
    // Sizes below zero count as zero and the product is made in size_t, so an empty frame gives an
    // empty buffer, and FlattenRows then returns before touching it.
    std::vector<uint8_t> out(static_cast<size_t>(std::max(image.size.x, 0)) *
                             static_cast<size_t>(std::max(image.size.y, 0)) * 4);
    FlattenRows(image, 0, image.size.y, out.data(), layers);
    return out;
}

// Writes the rows from firstRow up to, but not including, endRow. out receives firstRow at its
// start and needs room for those rows alone; a range that is empty or outside the image writes
// nothing.
void SaveLoad::FlattenRows(const StoredImage& image, int32_t firstRow, int32_t endRow, uint8_t* out,
                           const LayerInfos& layers) {
    if (image.size.x <= 0 || firstRow < 0 || endRow > image.size.y || firstRow >= endRow) return;
    const size_t width = static_cast<size_t>(image.size.x);
    const size_t whole = width * static_cast<size_t>(image.size.y) * 4;
    // whole and offset are bytes, count is pixels. For rows 2 to 5 of a 16 x 8 frame, whole is
    // 512, offset 128 and count 48, so 192 bytes are copied.
    const size_t offset = width * static_cast<size_t>(firstRow) * 4;
    const size_t count = width * static_cast<size_t>(endRow - firstRow);
    // One layer is written as it is, whatever its own visible flag, as the frames always were.
    if (const ImageLayer* only = AsIsLayer(image, layers)) {
        // A layer whose bytes do not fit the frame's size gives transparent rows, as copying from
        // it could read past its end.
        if (only->tex->bytes().size() == whole)
            std::memcpy(out, only->tex->bytes().data() + offset, count * 4);
        else
            std::memset(out, 0, count * 4);
        return;
    }
    ComposeRows(image, layers, firstRow, endRow, out);
}

// Avoids a copy where it can: the result may point straight into the layer's own bytes, with
// scratch left alone, or into scratch. Use it only while both the image and scratch stay
// unchanged.
const uint8_t* SaveLoad::FlatRows(const StoredImage& image, int32_t firstRow, int32_t endRow,
                                  std::vector<uint8_t>& scratch, const LayerInfos& layers) {
    const size_t width = static_cast<size_t>(std::max(image.size.x, 0));
    const ImageLayer* only = AsIsLayer(image, layers);
    if (only && only->tex->bytes().size() == width * static_cast<size_t>(image.size.y) * 4 &&
        firstRow >= 0 && firstRow <= endRow && endRow <= image.size.y)
        return only->tex->bytes().data() + width * static_cast<size_t>(firstRow) * 4;
    scratch.resize(width * static_cast<size_t>(std::max(endRow - firstRow, 0)) * 4);
    FlattenRows(image, firstRow, endRow, scratch.data(), layers);
    return scratch.data();
}

Status SaveLoad::SaveImage(const StoredImage& image, const std::string& fileName,
                           const LayerInfos& layers) {
    // The save menu only passes letters, numbers, '_' and '-'; anything that could leave the
    // save folder is refused here all the same.
    if (fileName == "." || fileName == ".." ||
        fileName.find_first_of(std::string("/\0", 2)) != std::string::npos) {
        return Error{"\"" + fileName + "\" is not a file name"};
    }
    if (image.size.x <= 0 || image.size.y <= 0) return Error{"the frame has no pixels"};
    if (!image.layers[0]) return Error{"the frame has no base layer"};

    std::vector<uint8_t> pixels = Flatten(image, layers);
    Result<Bytes> png = EncodePngRgba(pixels.data(), image.size.x, image.size.y);
    if (!png) return png.error();
    return SaveFile(*png, fileName + ".png");
}

Status SaveLoad::SaveFile(const Bytes& bytes, const std::string& name) {
    // The length 2 keeps the zero byte in the set of refused characters, which a plain C string
    // would lose. SaveFile checks for itself because it can be called without SaveImage.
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
    // Elsewhere the file is written straight to its path; on Android a file of the same name is
    // removed first, and a failed removal ends the save.
    if (!services.isAndroid) return files.WriteFile(path, bytes);

    if (files.FileExists(path))
        if (Status gone = files.DeleteFile(path); !gone) return gone;
    if (!services.gallery) return Error{"no gallery is available"};
    return services.gallery->SaveToAlbum(bytes, kAlbum, name);
}

}  // namespace bw
