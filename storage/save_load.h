#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "model/frame_picture.h"
#include "model/stored_image.h"
#include "platform/result.h"
#include "platform/services.h"

namespace bw {

// Storage locations, fixed once at start-up, and the export of one frame as a PNG file.
class SaveLoad {
public:
    SaveLoad() = delete;

    // Fixes the folders for this platform and creates the save folder when it is missing.
    static void Initialize();
    // Writes the frame's picture as fileName + ".png" in the save folder; an error when it was
    // not written.
    static Status SaveImage(const StoredImage& image, const std::string& fileName,
                            const LayerInfos& layers = {});
    // Writes finished bytes as `name` (extension included) in the save folder: a file replaced
    // whole on the desktop, the gallery bridge's album on Android. Used by every export.
    static Status SaveFile(const Bytes& bytes, const std::string& name);
    // The frame's picture as the canvas shows it (model/frame_picture.h): its one layer as it
    // is, or its visible layers composed at their opacity. RGBA8, bottom row first. `layers`
    // are the work's layer slots; by default every slot shown at full opacity.
    static std::vector<uint8_t> Flatten(const StoredImage& image, const LayerInfos& layers = {});
    // Rows firstRow to endRow - 1 (counted from the bottom) of that picture, into `out`.
    static void FlattenRows(const StoredImage& image, int32_t firstRow, int32_t endRow,
                            uint8_t* out, const LayerInfos& layers = {});
    // The same rows without a copy where there is nothing to compose (one layer as it is): a
    // pointer into that layer, otherwise into `scratch`, which holds them composed.
    static const uint8_t* FlatRows(const StoredImage& image, int32_t firstRow, int32_t endRow,
                                   std::vector<uint8_t>& scratch, const LayerInfos& layers = {});

    // The device gallery's album, which is the save folder on Android.
    static constexpr const char* kAlbum = "Brackwen";

    static std::string rootPath;
    static std::string savePath;
    static std::string externalPath;
    static int32_t saveDepth;
    static int32_t externalDepth;
};

}  // namespace bw
