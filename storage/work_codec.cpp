/*
 * Turns the settings block, frame records and packed pixel blocks of a work file into bytes and
 * back. Reading goes in passes: ReadWorkHeader checks the header and hands out the body, ParseBody
 * walks that body with one Reader and gives spans, and MakeWork unpacks the spans into textures.
 * Body and spans point into the caller's bytes, which must stay in place until MakeWork has
 * returned. The write functions append to the buffer under a Writer and test nothing themselves,
 * so the caller has to validate first.
 */
#include "storage/work_codec.h"

#include <zlib.h>

#include <cmath>
#include <cstring>

namespace bw::work_codec {

using namespace work_file;

namespace {

bool IsChannel(float v) {
    return v >= 0.0f && v <= 1.0f;  // NaN fails both
}

// Lower-case ASCII letters, digits, '_' and '-' only: "pencil" passes, "Pencil" does not. An empty
// id fails, which is also what ReadText gives once the reader has run out.
bool IsToolId(const std::string& id) {
    if (id.empty() || id.size() > kMaxToolIdBytes) return false;
    for (char c : id)
        if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-'))
            return false;
    return true;
}

}  // namespace

// The call with a null buffer gives zlib's starting value and the outer call runs on from it.
// crc32_z takes a size_t, so the length is not cut to 32 bits.
uint32_t Crc32(const uint8_t* data, size_t size) {
    return static_cast<uint32_t>(crc32_z(crc32_z(0, nullptr, 0), data, size));
}

// Seven bits to a byte, lowest first, with the high bit set on all but the last: 300 becomes AC
// 02. Zero still takes one byte, and 32 bits take five at most, which is as far as WalkPackets
// reads.
void PutVarint(Bytes& out, uint32_t v) {
    while (v >= 0x80) {
        out.push_back(static_cast<uint8_t>(v | 0x80));
        v >>= 7;
    }
    out.push_back(static_cast<uint8_t>(v));
}

int32_t AsIndex(uint32_t v) {
    return v > 0x7fffffffu ? -1 : static_cast<int32_t>(v);
}

// Gives the reason for the first rule broken, worded to follow "the work file is damaged: " or
// "cannot keep the work: ", and nothing when all rules hold. The readers leave their index checks
// to it: a -1 made by AsIndex for an image, layer, swatch or time is refused here.
std::optional<std::string> CheckSettings(const WorkSettings& s, size_t frameCount) {
    if (frameCount < 1 || frameCount > kMaxFrames)
        return "it holds " + std::to_string(frameCount) + " frames";
    if (s.currentImage < 0 || static_cast<size_t>(s.currentImage) >= frameCount)
        return "its current frame " + std::to_string(s.currentImage) + " is not one of them";
    if (s.currentLayer < 0 || s.currentLayer >= StoredImage::kLayerSlots)
        return "its current layer is not a slot";
    if (s.colors.size() < kMinColors || s.colors.size() > kMaxColors)
        return "its palette has " + std::to_string(s.colors.size()) + " colours";
    if (s.currentCol < 0 || static_cast<size_t>(s.currentCol) >= s.colors.size())
        return "its selected swatch is off the palette";
    if (s.timing < 1 || s.timing > kMaxTiming) return "its time per frame is out of range";
    for (const Rgba& c : s.colors)
        if (!IsChannel(c.r) || !IsChannel(c.g) || !IsChannel(c.b) || !IsChannel(c.a))
            return "a palette colour is out of range";
    if (!IsToolId(s.currentTool) || !IsToolId(s.prevTool)) return "its tool is not named";
    if (s.tools.size() > kMaxTools)
        return "it has settings for " + std::to_string(s.tools.size()) + " tools";
    for (const ToolValues& t : s.tools) {
        if (!IsToolId(t.id)) return "a tool is not named";
        if (t.values.size() > kMaxSettings) return "a tool has too many settings";
        // Any finite value passes; a tool's own range is not tested here.
        for (float v : t.values)
            if (!std::isfinite(v)) return "a tool setting is not a number";
    }
    for (const LayerInfo& l : s.layers) {
        if (l.name.size() > kMaxLayerNameBytes) return "a layer's name is too long";
        // The range also fits the single byte that WriteSettings gives the opacity.
        if (l.opacity < 0 || l.opacity > 100) return "a layer's opacity is out of range";
    }
    if (s.name.size() > Document::kMaxNameBytes) return "its name is too long";
    if (s.tags.size() > kMaxTags) return "it has " + std::to_string(s.tags.size()) + " tags";
    for (const FrameTag& t : s.tags) {
        if (t.name.size() > Document::kMaxNameBytes) return "a tag's name is too long";
        // Both ends belong to the tag: from 0 to 3 covers four frames and needs a frameCount of at
        // least 4, and a tag of one frame has from equal to to.
        if (t.from < 0 || t.to < t.from || static_cast<size_t>(t.to) >= frameCount)
            return "a tag's frames are not all there";
        // The cast turns a negative value into a large one, so one comparison refuses both sides.
        if (static_cast<uint32_t>(t.direction) > 2) return "a tag plays in no known direction";
    }
    // -1 stands for no current tag, so it is the only value that passes when there are no tags.
    if (s.currentTag < -1 ||
        (s.currentTag >= 0 && static_cast<size_t>(s.currentTag) >= s.tags.size()))
        return "its current tag is not one of them";
    return std::nullopt;
}

// Takes 64 bits so that signed sides from memory and unsigned ones from a file both arrive
// unchanged: 4294967295 stays itself and does not become -1.
bool IsSide(int64_t v) {
    return v >= 1 && v <= kMaxSide;
}

std::string SizeText(int64_t w, int64_t h) {
    return std::to_string(w) + " \u00d7 " + std::to_string(h);
}

Error Damaged(const std::string& why) {
    return Error{"the work file is damaged: " + why};
}

// One length byte, then the text without a terminator. The text may have 255 bytes at most: 256
// would be written as length 0, and everything after it would be read out of step.
void WriteText(Writer& w, const std::string& text) {
    w.U8(static_cast<uint32_t>(text.size()));
    for (char c : text)
        w.U8(static_cast<uint8_t>(c));
}

// The order of these fields is the format: ReadSettings2 reads them up to the layers and
// ReadSettings3 the rest, so a change here has to be matched there. Counts are cast down untested,
// hence CheckSettings must have passed.
void WriteSettings(Writer& w, const WorkSettings& s, size_t frameCount) {
    w.U32(static_cast<uint32_t>(frameCount));
    w.U32(static_cast<uint32_t>(s.currentImage));
    w.U32(static_cast<uint32_t>(s.currentLayer));
    w.U32(static_cast<uint32_t>(s.currentCol));
    w.U32(static_cast<uint32_t>(s.timing));
    w.U8(s.grid ? 1 : 0);
    w.U8(s.onion ? 1 : 0);
    // Two reserved bytes; the readers refuse anything but zero in them.
    w.U16(0);
    w.U32(static_cast<uint32_t>(s.colors.size()));
    for (const Rgba& c : s.colors) {
        w.F32(c.r);
        w.F32(c.g);
        w.F32(c.b);
        w.F32(c.a);
    }
    WriteText(w, s.currentTool);
    WriteText(w, s.prevTool);
    w.U32(static_cast<uint32_t>(s.tools.size()));
    for (const ToolValues& t : s.tools) {
        WriteText(w, t.id);
        w.U32(static_cast<uint32_t>(t.values.size()));
        for (float v : t.values)
            w.F32(v);
    }
    // No count goes before the layers, because the array has the same fixed length on both sides.
    for (const LayerInfo& l : s.layers) {
        // Bit 0 is visible and bit 1 is locked, so a layer that is both gives 3, the highest value
        // ReadSettings2 takes.
        w.U8((l.visible ? 1u : 0u) | (l.locked ? 2u : 0u));
        w.U8(static_cast<uint32_t>(l.opacity));
        w.U16(0);
        WriteText(w, l.name);
    }
    WriteText(w, s.name);
    w.U32(static_cast<uint32_t>(s.currentTag));
    w.U32(static_cast<uint32_t>(s.tags.size()));
    // A tag with an empty name takes 4 + 4 + 1 + 1 = 10 bytes, the minimum ReadSettings3 reckons
    // with.
    for (const FrameTag& t : s.tags) {
        w.U32(static_cast<uint32_t>(t.from));
        w.U32(static_cast<uint32_t>(t.to));
        w.U8(static_cast<uint32_t>(t.direction));
        WriteText(w, t.name);
    }
}

void WriteFrameHeader(Writer& w, const PackedFrame& f, uint32_t present) {
    w.U32(static_cast<uint32_t>(f.size.x));
    w.U32(static_cast<uint32_t>(f.size.y));
    w.U8(f.blank ? 1 : 0);
    w.U8(0);
    // A hidden bit is set only for a slot that holds a layer, since FrameHeader refuses one
    // without its present bit. With slots 0 and 1 filled and 1 hidden, present is 3 and hidden is
    // 2.
    uint32_t hidden = 0;
    for (int k = 0; k < StoredImage::kLayerSlots; ++k)
        if (f.layers[static_cast<size_t>(k)] && !f.layers[static_cast<size_t>(k)]->visible)
            hidden |= 1u << k;
    w.U16(present);
    w.U16(hidden);
    w.U16(static_cast<uint32_t>(f.duration));
}

// The blocks follow the header in slot order and carry no slot number, so the present bits alone
// tell the reader where each belongs. A layer that is there must have pixels, as they are
// dereferenced untested.
void WriteFrame(Writer& w, const PackedFrame& f) {
    uint32_t present = 0;
    for (int k = 0; k < StoredImage::kLayerSlots; ++k)
        if (f.layers[static_cast<size_t>(k)]) present |= 1u << k;
    WriteFrameHeader(w, f, present);
    for (const auto& layer : f.layers)
        if (layer) w.Block(*layer->pixels);
}

// When fewer than n bytes are left, Take moves the reader to its end and the text comes back
// empty. Only short_() tells that from a text that really is empty, so callers must ask it before
// they trust the result.
std::string ReadText(Reader& r) {
    const uint32_t n = r.U8();
    const uint8_t* at = r.Take(n);
    return at ? std::string(reinterpret_cast<const char*>(at), n) : std::string();
}

// Version 1's settings: a palette of 20, the tools by their place in the old list.
Result<uint32_t> ReadSettings1(Reader& r, WorkSettings& s) {
    const uint32_t frameCount = r.U32();
    if (frameCount < 1 || frameCount > kMaxFrames)
        return Damaged("it claims " + std::to_string(frameCount) + " frames");
    s.currentImage = AsIndex(r.U32());
    // The tools come as numbers here and are held back until the tool count is known, which they
    // are checked against.
    const int32_t currentTool = AsIndex(r.U32());
    const int32_t prevTool = AsIndex(r.U32());
    s.currentCol = AsIndex(r.U32());
    s.timing = AsIndex(r.U32());
    const uint32_t grid = r.U8(), onion = r.U8();
    if (grid > 1 || onion > 1 || r.U16() != 0) return Damaged("a flag is neither on nor off");
    s.grid = grid == 1;
    s.onion = onion == 1;
    s.colors.assign(20, kTransparent);
    for (Rgba& c : s.colors) {
        c.r = r.F32();
        c.g = r.F32();
        c.b = r.F32();
        c.a = r.F32();
    }
    const uint32_t toolCount = r.U32();
    if (toolCount < 1 || toolCount > 32)
        return Damaged("it claims " + std::to_string(toolCount) + " tools");
    s.tools.clear();
    for (uint32_t i = 0; i < toolCount; ++i) {
        const uint32_t n = r.U32();
        if (n > 3) return Damaged("a tool claims " + std::to_string(n) + " settings");
        // The values are read even for a tool that is then dropped; otherwise the next tool's
        // count would be taken from the middle of them.
        std::vector<float> values(n);
        for (float& v : values)
            v = r.F32();
        // Tools the old list did not have are nobody's now.
        if (i < std::size(kVersion1Tools))
            s.tools.push_back({kVersion1Tools[i], std::move(values)});
    }
    if (r.short_()) return Damaged("it is cut short");
    auto isTool = [&](int32_t t) { return t >= 0 && static_cast<uint32_t>(t) < toolCount; };
    if (!isTool(currentTool) || !isTool(prevTool)) return Damaged("its tool is not one of them");
    // A tool number can lie within the file's own count and still be past the end of
    // kVersion1Tools; such a tool has no id and becomes "pencil".
    auto name = [](int32_t t) {
        return static_cast<size_t>(t) < std::size(kVersion1Tools) ? kVersion1Tools[t] : "pencil";
    };
    s.currentTool = name(currentTool);
    s.prevTool = name(prevTool);
    // Version 1 stores nothing about layers, so the first slot is made current and the layers get
    // their defaults.
    s.currentLayer = 0;
    s.layers = WorkSettings::DefaultLayers();
    if (auto why = CheckSettings(s, frameCount)) return Damaged(*why);
    return frameCount;
}

// Version 3 begins with the same fields and reads them through this function, so a change here
// alters both. The name and tags in s are left as they were, yet CheckSettings judges them too, so
// s should come in freshly made.
Result<uint32_t> ReadSettings2(Reader& r, WorkSettings& s) {
    const uint32_t frameCount = r.U32();
    if (frameCount < 1 || frameCount > kMaxFrames)
        return Damaged("it claims " + std::to_string(frameCount) + " frames");
    s.currentImage = AsIndex(r.U32());
    s.currentLayer = AsIndex(r.U32());
    s.currentCol = AsIndex(r.U32());
    s.timing = AsIndex(r.U32());
    const uint32_t grid = r.U8(), onion = r.U8();
    if (grid > 1 || onion > 1 || r.U16() != 0) return Damaged("a flag is neither on nor off");
    s.grid = grid == 1;
    s.onion = onion == 1;
    const uint32_t colorCount = r.U32();
    // A colour is four floats, 16 bytes, so a palette of 20 needs 320 bytes still unread. Asking
    // before the assign keeps a false count from taking memory.
    if (colorCount < kMinColors || colorCount > kMaxColors || !r.Has(size_t{colorCount} * 16))
        return Damaged("it claims " + std::to_string(colorCount) + " colours");
    s.colors.assign(colorCount, kTransparent);
    for (Rgba& c : s.colors) {
        c.r = r.F32();
        c.g = r.F32();
        c.b = r.F32();
        c.a = r.F32();
    }
    s.currentTool = ReadText(r);
    s.prevTool = ReadText(r);
    const uint32_t toolCount = r.U32();
    if (toolCount > kMaxTools) return Damaged("it claims " + std::to_string(toolCount) + " tools");
    // If the bytes run out inside this loop, the remaining tools get empty ids and no values, and
    // the short_() test below refuses the whole.
    s.tools.assign(toolCount, {});
    for (ToolValues& t : s.tools) {
        t.id = ReadText(r);
        const uint32_t n = r.U32();
        if (n > kMaxSettings) return Damaged("a tool claims " + std::to_string(n) + " settings");
        t.values.resize(n);
        for (float& v : t.values)
            v = r.F32();
    }
    for (LayerInfo& l : s.layers) {
        const uint32_t flags = r.U8();
        const uint32_t opacity = r.U8();
        // Only bits 0 and 1 have a meaning, hence 3 as the limit. An opacity above 100 is left to
        // CheckSettings.
        if (flags > 3 || r.U16() != 0) return Damaged("a layer has a flag that cannot be");
        l.visible = flags & 1;
        l.locked = flags & 2;
        l.opacity = static_cast<int32_t>(opacity);
        l.name = ReadText(r);
    }
    // Has to come before CheckSettings: the zeros and empty texts of a cut file would otherwise be
    // reported as a bad setting, such as a tool that is not named.
    if (r.short_()) return Damaged("it is cut short");
    if (auto why = CheckSettings(s, frameCount)) return Damaged(*why);
    return frameCount;
}

// Version 3's settings: version 2's, then the name, the current tag and the tags.
Result<uint32_t> ReadSettings3(Reader& r, WorkSettings& s) {
    Result<uint32_t> frameCount = ReadSettings2(r, s);
    if (!frameCount) return frameCount;
    s.name = ReadText(r);
    // No tag is written as all bits set; any other value above 2^31 - 1 is none that can be.
    const uint32_t currentTag = r.U32();
    // AsIndex alone would turn 0x80000000 into -1, and a bad value would pass as no tag. -2 makes
    // CheckSettings refuse it.
    s.currentTag = currentTag == 0xffffffffu  ? -1
                   : currentTag > 0x7fffffffu ? -2
                                              : AsIndex(currentTag);
    const uint32_t tagCount = r.U32();
    // A tag takes at least ten bytes, so a count past what is left is refused before anything.
    if (tagCount > kMaxTags || r.left() / 10 < tagCount)
        return Damaged("it claims " + std::to_string(tagCount) + " tags");
    s.tags.assign(tagCount, {});
    for (FrameTag& t : s.tags) {
        t.from = AsIndex(r.U32());
        t.to = AsIndex(r.U32());
        const uint32_t direction = r.U8();
        // Tested before the cast, so that the enum only takes the values 0 to 2.
        if (direction > 2) return Damaged("a tag plays in no known direction");
        t.direction = static_cast<FrameTag::Direction>(direction);
        t.name = ReadText(r);
    }
    if (r.short_()) return Damaged("it is cut short");
    // A second run is needed because the one inside ReadSettings2 came before the name and the
    // tags were read.
    if (auto why = CheckSettings(s, *frameCount)) return Damaged(*why);
    return frameCount;
}

// Any version other than 1 or 2 is read as 3. ReadWorkHeader keeps out those above kVersion, so
// raising kVersion needs a look at this choice.
Result<uint32_t> ReadSettings(Reader& r, WorkSettings& s, uint32_t version) {
    if (version == 1) return ReadSettings1(r, s);
    if (version == 2) return ReadSettings2(r, s);
    return ReadSettings3(r, s);
}

// Runs the walk with a handler that does nothing, so only its tests remain. A run of 3 pixels is
// the varint 5 and four bytes of colour; alone in a block, it passes for a pixelCount of 3 and no
// other.
bool BlockGives(const uint8_t* data, size_t size, size_t pixelCount) {
    return WalkPackets(data, size, pixelCount, [](size_t, size_t, bool, const uint8_t*) {});
}

namespace {

// Made straight from the unpacked bytes: nothing of an earlier picture is kept for an Apply,
// and nothing of the packed form either (as large as the pixels for a picture without runs).
TexturePtr MakePicture(Int2 size, const BlockSpan& block) {
    const size_t count = static_cast<size_t>(size.x) * static_cast<size_t>(size.y);
    std::vector<uint8_t> pixels(count * 4);
    // The result can be dropped because BlockGives has already put the same bytes and pixel count
    // through the same walk in ParseBody.
    UnpackPixels(block.data, block.size, pixels.data(), count);
    return MakeTexture(size.x, size.y, std::move(pixels));
}

}  // namespace

// Takes the parts in the order EncodeWork writes them: settings, copy buffer, frames, and then
// nothing more. The first fault found ends it, and no memory for pixels is taken on the way.
Result<WorkSpans> ParseBody(const uint8_t* data, size_t size, uint32_t version,
                            uint64_t maxPixels) {
    Reader r(data, size);
    WorkSpans work;
    work.version = version;
    Result<uint32_t> frameCount = ReadSettings(r, work.settings, version);
    if (!frameCount) return frameCount.error();

    // One check serves the copy buffer and all frames, because maxPixels limits their sum. It
    // holds r by reference and so carries on where the settings ended, and it needs their timing,
    // which frames of versions 1 and 2 take as their own.
    PictureCheck check{r, maxPixels, version, work.settings.timing};
    auto copy = check.Copy();
    if (!copy) return copy.error();
    work.copy = *copy;
    // A file cannot hold more frames than records fit in what is left of it.
    if (r.left() / kSmallestFrame < *frameCount) return Damaged("it is cut short");
    // A record has at least 25 bytes, so 60 bytes left admit two frames at most, and the size of
    // the file bounds this reserve.
    work.frames.reserve(*frameCount);
    for (uint32_t i = 0; i < *frameCount; ++i) {
        Result<FrameSpans> f = check.Frame(i);
        if (!f) return f.error();
        work.frames.push_back(*f);
    }
    if (r.short_()) return Damaged("it is cut short");
    if (r.left() != 0) return Damaged("it has bytes after its last frame");
    return work;
}

RestoredWork MakeWork(const WorkSpans& spans, bool firstFrameOnly) {
    RestoredWork work;
    work.version = spans.version;
    work.settings = spans.settings;
    // Counts the frames in the file even when only the first is made: with firstFrameOnly, a work
    // of 12 frames gives 12 here and one entry in frames.
    work.frameCount = static_cast<uint32_t>(spans.frames.size());
    if (spans.copy && !firstFrameOnly)
        work.copy = MakePicture(spans.copy->first, spans.copy->second);
    work.frames.reserve(firstFrameOnly ? 1 : spans.frames.size());
    for (const FrameSpans& f : spans.frames) {
        if (firstFrameOnly && !work.frames.empty()) break;
        auto frame = std::make_shared<StoredImage>();
        frame->size = f.size;
        frame->blank = f.blank;
        frame->duration = f.duration;
        for (int k = 0; k < StoredImage::kLayerSlots; ++k) {
            // A slot without its present bit keeps an empty pointer. Slot 0 is filled in every
            // frame, as FrameHeader insists on it.
            if (!(f.present & (1u << k))) continue;
            auto layer =
                std::make_shared<ImageLayer>(MakePicture(f.size, f.blocks[static_cast<size_t>(k)]));
            // Lock, opacity and name are not part of a frame record; they stay in the settings'
            // layers.
            layer->visible = !(f.hidden & (1u << k));
            frame->layers[static_cast<size_t>(k)] = std::move(layer);
        }
        work.frames.push_back(std::move(frame));
    }
    return work;
}

// The header is the signature, the version, the checksum and the body's length in 64 bits. The
// size is tested first, so that neither memcmp nor the subtractions below can go past the start or
// end of the file.
Result<WorkBody> ReadWorkHeader(const Bytes& file, const DecodeOptions& options) {
    if (file.empty()) return Damaged("it is empty");
    if (file.size() < kHeaderBytes || std::memcmp(file.data(), kWorkSignature, 8) != 0)
        return Damaged("it does not start as a work file does");
    Reader head(file.data() + 8, kHeaderBytes - 8);
    const uint32_t version = head.U32();
    const uint32_t crc = head.U32();
    const uint64_t bodyLow = head.U32();
    // The shift binds tighter than the |, so only the second word moves up. The low word is read
    // in a statement of its own to fix the order of the two reads.
    const uint64_t body = bodyLow | uint64_t{head.U32()} << 32;
    // Judged before length and checksum, so that a file of a newer version is named as such and
    // not called damaged.
    if (version < 1 || version > kVersion)
        return Error{"the work file has version " + std::to_string(version) +
                     ", which this Brackwen does not read"};
    if (body != file.size() - kHeaderBytes)
        return Damaged(body > file.size() - kHeaderBytes ? "it is cut short"
                                                         : "it has bytes after its end");
    const uint8_t* data = file.data() + kHeaderBytes;
    // Covers the body only, and runs once its length is known to match the file. With
    // verifyChecksum off, the checks in ParseBody still apply.
    if (options.verifyChecksum && Crc32(data, body) != crc)
        return Damaged("its checksum does not match");
    return WorkBody{data, body, version};
}

}  // namespace bw::work_codec
