/*
 * Lays the frames side by side in equal cells, encodes that sheet to PNG a band of rows at a time,
 * and describes it in JSON. Construction measures the frames and plans the bands; RunStep then
 * encodes one band per call and writes the JSON at the step after the last. Bands share encoder_,
 * row_ and frameRow_, so they must run in order: the band at row 0 creates the encoder, and the
 * one that reaches the sheet's last row finishes it and saves the PNG. A sheet without pixels or
 * too wide for PNG still gets one empty band, whose run returns the reason.
 */
#include "storage/sheet_export.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <utility>

#include <nlohmann/json.hpp>

#include "platform/picture_codec.h"
#include "storage/save_load.h"
#include "storage/save_menu.h"

namespace bw {
namespace {

// Width and height are maximised separately, so 10 × 40 and 30 × 20 give 30 × 40, a size that no
// frame has.
Int2 LargestOf(const std::vector<Int2>& sizes) {
    Int2 cell;
    for (Int2 s : sizes)
        cell = {std::max(cell.x, s.x), std::max(cell.y, s.y)};
    return cell;
}

// The sheet's width before it is known to fit in 32 bits.
int64_t SheetWidth(const std::vector<Int2>& sizes, int32_t scale) {
    // The cast comes first so that both products are 64-bit: 100 frames 4096 wide at scale 6000
    // make 2,457,600,000, past what int32_t holds.
    return static_cast<int64_t>(sizes.size()) * LargestOf(sizes).x * scale;
}

}  // namespace

SheetExport::SheetExport(const ExportRequest& r)
    : SheetExport(r.frames, r.saveName, r.scale, r.frameMilliseconds) {
    // The delegated constructor has already given every frame the common time, so milliseconds_
    // has one entry per frame to overwrite here.
    for (size_t i = 0; i < frames_.size(); ++i)
        milliseconds_[i] = r.DurationOf(i);
    tags_ = r.tags;
    hash_ = r.sheetHash;
    layers_ = r.layers;
}

// milliseconds_ is sized from frames_ after the move, which works because frames_ is declared
// before it in the class. A scale below 1 becomes 1, so EncodeBand can divide by scale_.
SheetExport::SheetExport(std::vector<ImagePtr> frames, std::string saveName, int32_t scale,
                         int32_t frameMilliseconds)
    : frames_(std::move(frames)),
      saveName_(std::move(saveName)),
      scale_(std::max(scale, 1)),
      milliseconds_(frames_.size(), frameMilliseconds) {
    // A null frame keeps a zero-sized entry, so that sizes_ and frames_ share their indices.
    for (const ImagePtr& frame : frames_)
        sizes_.push_back(frame ? frame->size : Int2{});
    cell_ = LargestOf(sizes_);
    int64_t width = SheetWidth(sizes_, scale_);
    bool fits = cell_.x > 0 && cell_.y > 0 && width <= PngRowEncoder::kLargestSide;
    if (fits) {
        sheet_ = SheetSize(sizes_, scale_);
        bands_ = PlanExportSteps({sheet_}, kPngStepPixels, true);
    } else {
        // One step, which reports why there is no sheet.
        bands_.assign(1, ExportStep{});
    }
}

SheetExport::~SheetExport() = default;

// Narrows the width without a check; the constructor calls it only once the 64-bit width is within
// the PNG limit.
Int2 SheetExport::SheetSize(const std::vector<Int2>& sizes, int32_t scale) {
    Int2 cell = LargestOf(sizes);
    return {static_cast<int32_t>(SheetWidth(sizes, scale)), cell.y * scale};
}

// With three bands, steps 0 to 2 encode, step 3 writes the JSON and step 4 is an error.
Status SheetExport::RunStep(size_t step) {
    if (step < bands_.size()) return EncodeBand(bands_[step]);
    if (step > bands_.size()) return Error{"there is no such step"};
    std::string json =
        Json(sizes_, saveName_, scale_, milliseconds_, tags_, hash_, ShownLayers(frames_, layers_));
    return SaveLoad::SaveFile(Bytes(json.begin(), json.end()), JsonName());
}

Status SheetExport::EncodeBand(const ExportStep& band) {
    if (band.empty() || band.front().firstRow == 0) {
        if (cell_.x <= 0 || cell_.y <= 0) return Error{"the work has no pixels"};
        int64_t width = SheetWidth(sizes_, scale_);
        if (width > PngRowEncoder::kLargestSide)
            return Error{"the sheet would be " + std::to_string(width) +
                         " pixels wide, PNG readers take " +
                         std::to_string(PngRowEncoder::kLargestSide) + ": too wide for PNG"};
        // The row loop below dereferences every frame, so a missing or empty one has to end the
        // export before any row is encoded.
        for (size_t f = 0; f < frames_.size(); ++f)
            if (!frames_[f] || !frames_[f]->layers[0] || sizes_[f].x <= 0 || sizes_[f].y <= 0)
                return Error{"frame " + std::to_string(f + 1) + " has no pixels"};
        // Four bytes a pixel: row_ is a whole scaled sheet row, frameRow_ one unscaled cell row.
        // Two cells 64 wide at scale 4 take 2048 and 256 bytes.
        row_.assign(static_cast<size_t>(sheet_.x) * 4, 0);
        frameRow_.assign(static_cast<size_t>(cell_.x) * 4, 0);
        encoder_ = std::make_unique<PngRowEncoder>();
        if (Status started = encoder_->Start(sheet_.x, sheet_.y, scale_ > 1); !started) {
            encoder_.reset();
            return started;
        }
    }
    // Also reached when an earlier band failed, since each failure drops the encoder, or when
    // bands run out of order.
    if (!encoder_) return Error{"the sheet was not started"};
    const size_t cellBytes = static_cast<size_t>(cell_.x) * static_cast<size_t>(scale_) * 4;
    for (const RowPiece& piece : band) {
        for (int32_t r = piece.firstRow; r < piece.endRow; ++r) {
            // Rows from the sheet's top; frames sit at their cells' bottom-left corners.
            const int32_t y = cell_.y - 1 - r / scale_;
            // Source row y spans scale_ sheet rows, so row_ is rebuilt only when y changes or a
            // piece begins. At scale 4, a piece starting at row 6 builds rows 6 and 8 and reuses
            // row_ for row 7.
            if (r == piece.firstRow || r % scale_ == 0) {
                for (size_t f = 0; f < frames_.size(); ++f) {
                    uint8_t* cell = row_.data() + f * cellBytes;
                    const Int2 size = sizes_[f];
                    // Above a shorter frame its cell is see-through: a frame 40 high in a cell 64
                    // high has nothing at y 40 to 63.
                    if (y >= size.y) {
                        std::memset(cell, 0, cellBytes);
                        continue;
                    }
                    SaveLoad::FlattenRows(*frames_[f], y, y + 1, frameRow_.data(), layers_);
                    ScaleRow(frameRow_.data(), size.x, 4, scale_, cell);
                }
            }
            if (Status wrote = encoder_->WriteRow(row_.data()); !wrote) {
                encoder_.reset();
                return wrote;
            }
        }
        if (piece.endRow == sheet_.y) {
            Result<Bytes> png = encoder_->Finish();
            encoder_.reset();
            row_ = {};
            if (!png) return png.error();
            return SaveLoad::SaveFile(*png, PngName());
        }
    }
    return {};
}

const char* SheetExport::DirectionName(FrameTag::Direction direction) {
    switch (direction) {
        case FrameTag::Direction::Reverse:
            return "reverse";
        case FrameTag::Direction::PingPong:
            return "pingpong";
        case FrameTag::Direction::Forward:
            break;
    }
    return "forward";
}

std::vector<LayerInfo> SheetExport::ShownLayers(const std::vector<ImagePtr>& frames,
                                                const LayerInfos& layers) {
    std::vector<LayerInfo> shown;
    for (size_t k = 0; k < layers.size(); ++k) {
        // Slot k means the same layer in every frame, and one frame with a picture there is
        // enough.
        const bool used = std::any_of(frames.begin(), frames.end(),
                                      [&](const ImagePtr& f) { return f && f->layers[k]; });
        if (used && layers[k].visible && layers[k].opacity > 0) shown.push_back(layers[k]);
    }
    return shown;
}

std::string SheetExport::Json(const std::vector<Int2>& sizes, const std::string& saveName,
                              int32_t scale, const std::vector<int32_t>& milliseconds,
                              const std::vector<FrameTag>& tags, bool hash,
                              const std::vector<LayerInfo>& shown) {
    using Json = nlohmann::ordered_json;
    const Int2 cell = LargestOf(sizes);
    const int64_t s = scale;
    auto rect = [](int64_t x, int64_t y, int64_t w, int64_t h) {
        return Json{{"x", x}, {"y", y}, {"w", w}, {"h", h}};
    };
    auto size = [](int64_t w, int64_t h) { return Json{{"w", w}, {"h", h}}; };
    Json frames = hash ? Json::object() : Json::array();
    for (size_t f = 0; f < sizes.size(); ++f) {
        // Frame 1, 48 × 40 in 64 × 64 cells at scale 2, gets x 128, top 48, w 96 and h 80.
        const int64_t w = int64_t{sizes[f].x} * s;
        const int64_t h = int64_t{sizes[f].y} * s;
        const int64_t x = static_cast<int64_t>(f) * cell.x * s;
        // Bottom-aligned in its cell, with y counted from the top.
        const int64_t top = (int64_t{cell.y} - sizes[f].y) * s;
        const std::string name = SaveMenu::FileNameFor(saveName, f, sizes.size());
        Json entry;
        if (!hash) entry["filename"] = name;
        entry["frame"] = rect(x, top, w, h);
        entry["rotated"] = false;
        entry["trimmed"] = sizes[f] != cell;
        // The same top serves here and in "frame" because the sheet has a single row of cells,
        // starting at y 0.
        entry["spriteSourceSize"] = rect(0, top, w, h);
        entry["sourceSize"] = size(int64_t{cell.x} * s, int64_t{cell.y} * s);
        entry["duration"] = f < milliseconds.size() ? milliseconds[f] : 100;
        if (hash)
            frames[name] = std::move(entry);
        else
            frames.push_back(std::move(entry));
    }
    Json frameTags = Json::array();
    for (const FrameTag& t : tags)
        frameTags.push_back({{"name", t.name},
                             {"from", t.from},
                             {"to", t.to},
                             {"direction", DirectionName(t.direction)}});
    Json layers = Json::array();
    // Opacity goes from percent to 0–255, rounded to nearest: 50 gives (12750 + 50) / 100 = 128,
    // and 100 gives 255.
    for (const LayerInfo& layer : shown)
        layers.push_back({{"name", layer.name},
                          {"opacity", (std::clamp(layer.opacity, 0, 100) * 255 + 50) / 100},
                          {"blendMode", "normal"}});
    Json meta{{"app", "Brackwen"},
              {"image", saveName + "_sheet.png"},
              {"format", "RGBA8888"},
              {"size", size(SheetWidth(sizes, scale), int64_t{cell.y} * s)},
              {"scale", std::to_string(scale)},
              {"frameTags", std::move(frameTags)},
              {"layers", std::move(layers)}};
    Json sheet{{"frames", std::move(frames)}, {"meta", std::move(meta)}};
    // A name that is not UTF-8 is written with its bad bytes replaced rather than refused.
    return sheet.dump(1, ' ', false, Json::error_handler_t::replace) + "\n";
}

std::string SheetExport::FileFor(size_t step) const {
    return step < bands_.size() ? PngName() : JsonName();
}

std::string SheetExport::DoneText() const {
    Line line = DoneLine();
    return line.compose(line.part);
}

// The name stays apart from the sentence, so compose can build the text around another form of it.
ExportJob::Line SheetExport::DoneLine() const {
    return {saveName_, [](const std::string& name) {
                return "Saved " + name + "_sheet.png and " + name + "_sheet.json";
            }};
}

std::string SheetExport::ToastText() const {
    return "Saved " + saveName_ + "_sheet.png and its JSON " +
           SizeAndFrames(sheet_, frames_.size());
}

}  // namespace bw
