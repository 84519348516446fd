#pragma once

#include <cstdint>
#include <string>

#include "model/stored_image.h"
#include "platform/result.h"

namespace bw {

// Storage locations, fixed once at start-up, and the export of one frame as a PNG file.
class SaveLoad {
public:
    SaveLoad() = delete;

    // Fixes the folders for this platform and creates the save folder when it is missing.
    static void Initialize();
    // Writes the frame as fileName + ".png" in the save folder; an error when it was not written.
    static Status SaveImage(const StoredImage& image, const std::string& fileName);

    static std::string rootPath;
    static std::string savePath;
    static std::string externalPath;
    static int32_t saveDepth;
    static int32_t externalDepth;
};

}  // namespace bw
