#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "model/document.h"
#include "model/stored_image.h"
#include "platform/pixel_texture.h"
#include "platform/result.h"
#include "platform/services.h"
#include "platform/types.h"

namespace bw {

// The work file: every frame with its layers, the palette and the choices of the editing screen,
// so that a work survives the end of the app. Its layout is written down in docs/work-file.md.
// Writing takes layers already packed, so that a layer that did not change is not packed again;
// reading checks every size and count before it allocates anything for it.
namespace work_file {

// Version 3 keeps each frame's own time, the tags over the frames and the work's name; version 2
// kept tool settings by tool id, a palette of any length and what each layer slot is. Versions 1
// and 2 are read as they were written, every frame at the file's one time per frame.
inline constexpr uint32_t kVersion = 3;
inline constexpr size_t kHeaderBytes = 24;
inline constexpr uint32_t kMaxFrames = 4096;
inline constexpr int32_t kMaxSide = 256;
// Pixels of all layers and the copy buffer together: 128 MiB of RGBA.
inline constexpr uint64_t kMaxPixels = uint64_t{1} << 25;
inline constexpr uint32_t kMaxTools = 64;
inline constexpr uint32_t kMaxSettings = 8;
inline constexpr uint32_t kMinColors = 2;
inline constexpr uint32_t kMaxColors = 256;
inline constexpr size_t kMaxToolIdBytes = 32;
// 24 characters of up to four bytes each.
inline constexpr size_t kMaxLayerNameBytes = 96;
inline constexpr int32_t kMaxTiming = 9999;
inline constexpr uint32_t kMaxTags = 256;
// Packed pixels never take more than their raw size and a few bytes, so a longer file is not a
// work file.
inline constexpr uint64_t kMaxFileBytes = 2 * 4 * kMaxPixels + (uint64_t{16} << 20);
// Version 1 kept the tools by their place in this list.
inline constexpr const char* kVersion1Tools[] = {"pencil", "eraser", "dropper", "line",
                                                 "box",    "circle", "bucket",  "outline",
                                                 "shadow", "copy",   "paste"};

}  // namespace work_file

// One tool's settings as the file keeps them.
struct ToolValues {
    std::string id;
    std::vector<float> values;
    friend bool operator==(const ToolValues&, const ToolValues&) = default;
};

// What is kept with the work beside its frames: the document's name, palette, timing, layer
// slots and tags, and the session's choices.
struct WorkSettings {
    std::string name;
    int32_t currentImage = 0;
    int32_t currentLayer = 0;
    std::string currentTool = "pencil";
    std::string prevTool = "pencil";
    int32_t currentCol = 0;
    int32_t timing = 100;  // milliseconds per frame
    bool grid = true;
    bool onion = false;
    std::vector<Rgba> colors = std::vector<Rgba>(20, kTransparent);
    std::vector<ToolValues> tools;
    std::array<LayerInfo, StoredImage::kLayerSlots> layers = DefaultLayers();
    std::vector<FrameTag> tags;
    // The tag playback plays, by its place in `tags`; -1 for every frame.
    int32_t currentTag = -1;

    static std::array<LayerInfo, StoredImage::kLayerSlots> DefaultLayers();
    friend bool operator==(const WorkSettings&, const WorkSettings&) = default;
};

// One layer's pixels in the file's packed form. Shared and never changed once made.
using PackedPixels = std::shared_ptr<const Bytes>;

// Packs RGBA8 pixels (bottom row first) as runs and literal stretches.
PackedPixels PackPixels(const uint8_t* rgba, size_t pixelCount);
PackedPixels PackPixels(const PixelTexture& texture);
// Unpacks into exactly pixelCount pixels at out; false unless the bytes give exactly that many.
bool UnpackPixels(const uint8_t* data, size_t size, uint8_t* out, size_t pixelCount);

// The work as it is written.
struct PackedLayer {
    bool visible = true;
    PackedPixels pixels;
};
struct PackedFrame {
    Int2 size;
    bool blank = false;
    // Milliseconds, 1 to kMaxTiming.
    int32_t duration = 100;
    std::array<std::optional<PackedLayer>, StoredImage::kLayerSlots> layers;
};
struct PackedWork {
    WorkSettings settings;
    std::vector<PackedFrame> frames;
    // The copy tool's buffer; no pixels when nothing was copied.
    Int2 copySize;
    PackedPixels copy;
};

// The whole file. An error when the work breaks a limit the reader would refuse.
Result<Bytes> EncodeWork(const PackedWork& work);

// The work as it is read back: frames ready for the editor, without undo history.
struct RestoredWork {
    WorkSettings settings;
    std::vector<ImagePtr> frames;
    TexturePtr copy;
    // The version the file had, and the number of frames it holds (more than `frames` when only
    // the first was made).
    uint32_t version = 0;
    uint32_t frameCount = 0;
};

struct DecodeOptions {
    // Off only for fuzzing, so that changed bytes reach the checks behind the checksum.
    bool verifyChecksum = true;
    uint64_t maxPixels = work_file::kMaxPixels;
    // Everything is checked, but only the first frame is made (what a list of works shows).
    bool onlyFirstFrame = false;
};

// Whether the bytes begin as a work file of a known version and hold the whole of it, checksum
// included; the body itself is not read.
bool LooksWhole(const Bytes& file);

// An error saying what is wrong when the bytes are not a whole, sound work file.
Result<RestoredWork> DecodeWork(const Bytes& file, DecodeOptions options = {});

// The packed form of frames already in memory (for tests and tools that start from frames).
PackedWork PackWork(const WorkSettings& settings, const std::vector<ImagePtr>& frames,
                    const PixelTexture* copy);

}  // namespace bw
