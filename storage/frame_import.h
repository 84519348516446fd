#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "model/document.h"
#include "model/stored_image.h"
#include "platform/result.h"
#include "platform/services.h"
#include "platform/types.h"

namespace bw {

// Files that come back in as frames: an animated GIF, a sprite sheet with its JSON (in the array
// or the hash form), or a sheet picture cut into a grid. Each reader is bounded as the picture
// decoder is: sizes and counts are checked before memory is taken for them, and what breaks a
// limit is refused with a reason.
namespace frame_import {

// Frames of a work: at most this many, each at most kMaxSide on a side.
inline constexpr size_t kMaxFrames = 4096;
inline constexpr int32_t kMaxSide = 256;
// A sheet's picture: its sides and its pixels.
inline constexpr int32_t kMaxSheetSide = 32768;
inline constexpr uint64_t kMaxSheetPixels = uint64_t{1} << 26;
// All frames brought in at once.
inline constexpr uint64_t kMaxPixels = uint64_t{1} << 25;
inline constexpr uint64_t kMaxJsonBytes = uint64_t{8} << 20;
inline constexpr int kMaxJsonDepth = 32;

}  // namespace frame_import

// What a file gives: frames with their own times (0: the work's time for new frames) and tags
// over them, numbered from the first of these frames.
struct ImportedFrames {
    std::vector<ImagePtr> frames;
    std::vector<FrameTag> tags;
};

// Every frame of an animated GIF at the GIF's size, with its delay.
Result<ImportedFrames> FramesFromGif(const Bytes& gif);

// The frames a sheet's JSON names, cut from the picture it names (meta.image, a plain file name
// beside the JSON; `readPicture` gives its bytes), each at its own size, unscaled by meta.scale,
// with its duration and the tags of meta.frameTags. `jsonName` is the JSON's own file name, whose
// picture is taken when meta.image names none.
Result<ImportedFrames> FramesFromSheet(
    const Bytes& json, const std::string& jsonName,
    const std::function<Result<Bytes>(const std::string& name)>& readPicture);

// A sheet picture cut into cells of `cell`, left to right and top to bottom; cells the picture
// does not fill whole are left out, and so are see-through cells after the last that is not.
Result<ImportedFrames> FramesFromGrid(const Bytes& picture, Int2 cell);

// A sheet's picture, its size checked from its header against the sheet limits first.
Result<TexturePtr> DecodeSheetPicture(const Bytes& picture);

// What the file browser brings in from a file, by its name's ending (lower case only, as the
// pictures always were): a picture, a GIF, a sheet's JSON, or a work file.
enum class ImportKind { kNone, kPicture, kGif, kSheet, kWork };
ImportKind ImportKindOf(const std::string& path);

// The frames of a file of the first four kinds, read already: a picture as one frame of at most
// kMaxSide (or, with a grid of cells, cut into them), a GIF, or a sheet whose picture is read
// beside the JSON through `files`.
Result<ImportedFrames> FramesFromFile(const std::string& path, const Bytes& bytes, Int2 grid,
                                      FileSystem& files, uint64_t maxPictureBytes);

}  // namespace bw
