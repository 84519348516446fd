/*
 * Encodes a whole work into bytes and decodes it again. On the way out, PackWork packs the pixels
 * of each layer, and EncodeWork checks the result, writes the body behind a blank header and fills
 * that header in last. On the way in, DecodeWork has the header checked, the body parsed and the
 * pictures made, in that order, and turns a lack of memory into an Error. PackPixels and
 * UnpackPixels share one packet form: a varint holding count and kind, then one pixel for a run or
 * all of them for a literal stretch.
 */
#include "storage/work_file.h"

#include "storage/work_codec.h"

#include <zlib.h>

#include <cmath>
#include <cstring>
#include <new>
#include <stdexcept>
#include <string>

namespace bw {
namespace {

using namespace work_file;
using namespace work_codec;

// Copied because p need not be aligned for a uint32_t. The value depends on the machine's byte
// order, so it serves only for comparing pixels.
uint32_t LoadPixel(const uint8_t* p) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

}  // namespace

// ---- Pixels ------------------------------------------------------------------------------------

std::array<LayerInfo, StoredImage::kLayerSlots> WorkSettings::DefaultLayers() {
    std::array<LayerInfo, StoredImage::kLayerSlots> layers;
    for (int32_t k = 0; k < StoredImage::kLayerSlots; ++k)
        layers[static_cast<size_t>(k)].name = Document::DefaultLayerName(k);
    return layers;
}

// The pixels A A A B become a run, varint (3 - 1) << 1 | 1 = 5 with A's four bytes, and a literal,
// varint 0 with B's four: 10 bytes in place of 16. No pixels give an empty block, not a null one.
PackedPixels PackPixels(const uint8_t* rgba, size_t n) {
    auto out = std::make_shared<Bytes>();
    out->reserve(n / 8 + 16);
    // Counts are kept below 2^31 so that (count - 1) << 1 | kind fits the 32-bit varint.
    constexpr size_t kMaxCount = size_t{1} << 31;
    size_t i = 0;
    while (i < n) {
        uint32_t v = LoadPixel(rgba + i * 4);
        size_t j = i + 1;
        while (j < n && j - i < kMaxCount && LoadPixel(rgba + j * 4) == v)
            ++j;
        // Two equal pixels are already worth a run: 5 bytes, against 8 inside a literal stretch.
        if (j - i >= 2) {
            PutVarint(*out, static_cast<uint32_t>((j - i - 1) << 1 | 1));
            out->insert(out->end(), rgba + i * 4, rgba + i * 4 + 4);
            i = j;
            continue;
        }
        // A literal stretch ends where two equal pixels begin a run.
        j = i + 1;
        // Pixel i is known to differ from the next one, so the search for a pair starts at i + 1.
        // The last pixel has no neighbour to pair with and joins the stretch.
        while (j < n && j - i < kMaxCount &&
               !(j + 1 < n && LoadPixel(rgba + j * 4) == LoadPixel(rgba + (j + 1) * 4)))
            ++j;
        PutVarint(*out, static_cast<uint32_t>((j - i - 1) << 1));
        out->insert(out->end(), rgba + i * 4, rgba + j * 4);
        i = j;
    }
    out->shrink_to_fit();
    return out;
}

PackedPixels PackPixels(const PixelTexture& texture) {
    const std::vector<uint8_t>& bytes = texture.appliedBytes();
    return PackPixels(bytes.data(), bytes.size() / 4);
}

// out must have room for pixelCount * 4 bytes. WalkPackets tests each packet before handing it
// over, so nothing is written beyond that, but on false the pixels ahead of the bad packet have
// already been written.
bool UnpackPixels(const uint8_t* data, size_t size, uint8_t* out, size_t pixelCount) {
    return WalkPackets(data, size, pixelCount,
                       [out](size_t first, size_t count, bool run, const uint8_t* bytes) {
                           uint8_t* to = out + first * 4;
                           if (!run) {
                               std::memcpy(to, bytes, count * 4);
                               return;
                           }
                           for (size_t k = 0; k < count; ++k)
                               std::memcpy(to + k * 4, bytes, 4);
                       });
}

// ---- The file ----------------------------------------------------------------------------------

namespace {

// Why the work cannot be written as it is, if it cannot.
std::optional<std::string> WhyNotEncodable(const PackedWork& work) {
    if (auto why = CheckSettings(work.settings, work.frames.size())) return why;
    uint64_t pixels = 0;
    if (work.copy) {
        if (!IsSide(work.copySize.x) || !IsSide(work.copySize.y))
            return "the copy buffer is " + SizeText(work.copySize.x, work.copySize.y);
        pixels += static_cast<uint64_t>(work.copySize.x) * work.copySize.y;
    }
    for (const PackedFrame& f : work.frames) {
        if (!IsSide(f.size.x) || !IsSide(f.size.y))
            return "a frame is " + SizeText(f.size.x, f.size.y);
        if (f.duration < 1 || f.duration > kMaxTiming)
            return "a frame shows for " + std::to_string(f.duration) + " ms";
        // FrameHeader refuses a record whose bit for slot 0 is not set.
        if (!f.layers[0] || !f.layers[0]->pixels) return "a frame has no first layer";
        for (const auto& layer : f.layers) {
            if (!layer) continue;
            if (!layer->pixels) return "a layer has no pixels";
            // Each filled slot counts the frame's full area, as the budget does on reading: two
            // layers of 100 by 50 add 10000.
            pixels += static_cast<uint64_t>(f.size.x) * f.size.y;
        }
    }
    if (pixels > kMaxPixels) return "it is larger than " + std::to_string(kMaxPixels) + " pixels";
    return std::nullopt;
}

// Sized once: a work of 64 large frames is megabytes, and growing would copy it again.
size_t EncodedLength(const PackedWork& work) {
    // Only a size for the reserve, so a sum that is off costs a copy and does not alter the file.
    // The 2048 leaves room for fields not added up here, such as the layer names.
    size_t length = kHeaderBytes + 2048 + (work.copy ? 4 + work.copy->size() : 0) +
                    16 * work.settings.colors.size() + work.settings.name.size();
    for (const FrameTag& t : work.settings.tags)
        length += 10 + t.name.size();
    for (const ToolValues& t : work.settings.tools)
        length += 8 + t.id.size() + 4 * t.values.size();
    for (const PackedFrame& f : work.frames) {
        length += 16;
        for (const auto& layer : f.layers)
            if (layer) length += 4 + layer->pixels->size();
    }
    return length;
}

}  // namespace

Result<Bytes> EncodeWork(const PackedWork& work) {
    if (auto why = WhyNotEncodable(work)) return Error{"cannot keep the work: " + *why};
    Bytes out;
    out.reserve(EncodedLength(work));
    out.resize(kHeaderBytes, 0);
    Writer w(out);
    WriteSettings(w, work.settings, work.frames.size());
    const bool hasCopy = work.copy != nullptr;
    // A size of 0 by 0 marks that there is no copy buffer, and the reader then expects no block.
    w.U32(hasCopy ? static_cast<uint32_t>(work.copySize.x) : 0);
    w.U32(hasCopy ? static_cast<uint32_t>(work.copySize.y) : 0);
    if (hasCopy) w.Block(*work.copy);
    for (const PackedFrame& f : work.frames)
        WriteFrame(w, f);
    if (out.size() > kMaxFileBytes)
        return Error{"cannot keep the work: the file would be too long"};

    // Built apart because a Writer can only append. The fields come to 8 + 4 + 4 + 8 = 24 bytes
    // and have to fill kHeaderBytes in the order ReadWorkHeader takes them.
    const uint64_t body = out.size() - kHeaderBytes;
    Bytes header;
    Writer h(header);
    for (uint8_t b : kWorkSignature)
        h.U8(b);
    h.U32(kVersion);
    h.U32(Crc32(out.data() + kHeaderBytes, body));
    h.U64(body);
    std::memcpy(out.data(), header.data(), kHeaderBytes);
    return out;
}

namespace {

Result<RestoredWork> Decode(const Bytes& file, const DecodeOptions& options) {
    auto body = ReadWorkHeader(file, options);
    if (!body) return body.error();
    Result<WorkSpans> spans = ParseBody(body->data, body->size, body->version, options.maxPixels);
    if (!spans) return spans.error();
    return MakeWork(*spans, options.onlyFirstFrame);
}

}  // namespace

// Looks no further than the header, the length and, if the default options ask for it, the
// checksum; ParseBody may still refuse the body.
bool LooksWhole(const Bytes& file) {
    return ReadWorkHeader(file, {}).ok();
}

// A vector asked for more than its largest size throws length_error and not bad_alloc, so both are
// caught.
Result<RestoredWork> DecodeWork(const Bytes& file, DecodeOptions options) {
    try {
        return Decode(file, options);
    } catch (const std::bad_alloc&) {
        return Error{"cannot read the work file: not enough memory"};
    } catch (const std::length_error&) {
        return Error{"cannot read the work file: not enough memory"};
    }
}

// Tests nothing itself, which is left to EncodeWork. The frame pointers must not be null, and each
// layer needs its texture.
PackedWork PackWork(const WorkSettings& settings, const std::vector<ImagePtr>& frames,
                    const PixelTexture* copy) {
    PackedWork work;
    work.settings = settings;
    for (const ImagePtr& image : frames) {
        PackedFrame f;
        f.size = image->size;
        f.blank = image->blank;
        // A frame without a time of its own takes the work's, since the file wants at least 1 for
        // every frame.
        f.duration = image->duration > 0 ? image->duration : settings.timing;
        for (int k = 0; k < StoredImage::kLayerSlots; ++k)
            if (const ImageLayer* layer = image->layers[k].get())
                f.layers[k] = PackedLayer{layer->visible, PackPixels(*layer->tex)};
        work.frames.push_back(std::move(f));
    }
    if (copy) {
        work.copySize = copy->size();
        work.copy = PackPixels(*copy);
    }
    return work;
}

}  // namespace bw
