#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "model/stored_image.h"
#include "storage/export_job.h"
#include "storage/export_steps.h"

namespace bw {

class PngRowEncoder;

// The work as a sprite sheet: name_sheet.png with the frames left to right in one row, each in a
// cell of the largest frame's size at its bottom-left corner (see-through elsewhere), each pixel
// a square of `scale` pixels; and name_sheet.json, the frames' rectangles, their own times and
// the tags, in the array form game engines and sprite tools read:
//
//   {"frames": [{"filename": "cat_000", "frame": {"x": 0, "y": 0, "w": 64, "h": 64},
//                "rotated": false, "trimmed": false,
//                "spriteSourceSize": {"x": 0, "y": 0, "w": 64, "h": 64},
//                "sourceSize": {"w": 64, "h": 64}, "duration": 100}, ...],
//    "meta": {"app": "Brackwen", "image": "cat_sheet.png", "format": "RGBA8888",
//             "size": {"w": 128, "h": 64}, "scale": "4",
//             "frameTags": [{"name": "walk", "from": 0, "to": 1, "direction": "forward"}],
//             "layers": [{"name": "Layer 1", "opacity": 255, "blendMode": "normal"}]}}
//
// or in the hash form (PixiJS and others), where "frames" is an object of the same entries keyed
// by their file names. As in those tools, y counts from the sheet's top and the scale is a
// string. "frame" is the frame's own pixels; a frame smaller than its cell is "trimmed", and
// spriteSourceSize places it in the cell (sourceSize). "layers" are the layers the picture
// shows, bottom first; their opacity is 0 to 255, as those tools write it. The JSON is written
// with nlohmann-json.
//
// The steps encode bands of the sheet's rows and write the PNG at the last of them; one step more
// writes the JSON, so a failure there keeps the PNG and names the JSON.
class SheetExport : public ExportJob {
public:
    SheetExport(std::vector<ImagePtr> frames, std::string saveName, int32_t scale,
                int32_t frameMilliseconds);
    explicit SheetExport(const ExportRequest& r);
    ~SheetExport() override;

    size_t StepCount() const override { return bands_.size() + 1; }
    // Called for each step: encodes a band of rows (writing the PNG after the last), or, last of
    // all, writes the JSON.
    Status RunStep(size_t step) override;
    std::string FileFor(size_t step) const override;
    std::string ToastText() const override;
    std::string DoneText() const override;
    Line DoneLine() const override;

    // The JSON for frames of these sizes (before scaling) and times, with these tags, that show
    // these layers.
    static std::string Json(const std::vector<Int2>& sizes, const std::string& saveName,
                            int32_t scale, const std::vector<int32_t>& milliseconds,
                            const std::vector<FrameTag>& tags, bool hash,
                            const std::vector<LayerInfo>& shown);
    // A tag's direction as the sheet readers name it.
    static const char* DirectionName(FrameTag::Direction direction);
    // The layers the frames' pictures show, bottom first: the slots some frame has, visible and
    // not fully see-through.
    static std::vector<LayerInfo> ShownLayers(const std::vector<ImagePtr>& frames,
                                              const LayerInfos& layers);
    // The sheet's size in pixels for frames of these sizes.
    static Int2 SheetSize(const std::vector<Int2>& sizes, int32_t scale);

private:
    Status EncodeBand(const ExportStep& band);
    std::string PngName() const { return saveName_ + "_sheet.png"; }
    std::string JsonName() const { return saveName_ + "_sheet.json"; }

    std::vector<ImagePtr> frames_;
    std::vector<Int2> sizes_;
    std::string saveName_;
    int32_t scale_;
    std::vector<int32_t> milliseconds_;
    std::vector<FrameTag> tags_;
    bool hash_ = false;
    LayerInfos layers_{};
    // The largest frame's size, before scaling, and the sheet's.
    Int2 cell_;
    Int2 sheet_;
    std::vector<ExportStep> bands_;
    std::unique_ptr<PngRowEncoder> encoder_;
    // One source row of one frame, and one sheet row built from them.
    std::vector<uint8_t> frameRow_;
    std::vector<uint8_t> row_;
};

}  // namespace bw
