/*
 * Turns a picture, an animated GIF or a sheet described by JSON into a list of frames, each with
 * its pixels and a duration. FramesFromFile picks the reader from the path's extension and, for a
 * sheet, supplies the callback that fetches the picture lying beside the JSON. Sheets and grids
 * both decode through DecodeSheetPicture, check their counts and sizes, and only then copy pixels
 * with Cut and wrap them with FrameOf. The GIF, sheet and grid readers run inside Bounded, so
 * running out of memory comes back as an Error like any other refusal. No state is kept between
 * calls.
 */
#include "storage/frame_import.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstring>
#include <new>
#include <optional>
#include <stdexcept>

#include "platform/gif_codec.h"
#include "platform/picture_codec.h"

namespace bw {
namespace {

using namespace frame_import;
using Json = nlohmann::ordered_json;

Error Refused(const std::string& why) {
    return Error{"cannot bring in the sheet: " + why};
}

// Takes over the pixel buffer, which must hold size.x * size.y * 4 bytes, and makes it the frame's
// layer 0. Sheet entries without a usable duration and grid cells pass 0 milliseconds.
ImagePtr FrameOf(Int2 size, std::vector<uint8_t> pixels, int32_t milliseconds) {
    auto frame = std::make_shared<StoredImage>();
    frame->size = size;
    frame->layers[0] = std::make_shared<ImageLayer>(MakeTexture(size.x, size.y, std::move(pixels)));
    frame->blank = false;
    frame->duration = milliseconds;
    return frame;
}

// The pixels of a w x h rectangle whose top-left corner is (x, y) counted from the picture's top,
// every `scale`-th pixel each way, as a frame's rows (bottom first).
std::vector<uint8_t> Cut(const PixelTexture& picture, int32_t x, int32_t y, Int2 size,
                         int32_t scale) {
    // Nothing is bounds-checked here: the caller must already know that the last sample, x +
    // (size.x - 1) * scale across and y + (size.y - 1) * scale down, lies in the picture.
    const Int2 whole = picture.size();
    const std::vector<uint8_t>& from = picture.bytes();
    std::vector<uint8_t> out(static_cast<size_t>(size.x) * static_cast<size_t>(size.y) * 4);
    for (int32_t r = 0; r < size.y; ++r) {
        // Row r of the frame from its top, in the picture's rows from the bottom.
        const int32_t sy = whole.y - 1 - (y + r * scale);
        // The output is flipped the same way as the source. In a picture 10 rows high with y = 2,
        // scale = 2 and a frame 3 rows high, r = 1 reads source row 10 - 1 - 4 = 5 and writes
        // output row 1, while r = 0 reads row 7 and writes row 2, the last in the buffer.
        uint8_t* to = out.data() + static_cast<size_t>(size.y - 1 - r) * size.x * 4;
        for (int32_t c = 0; c < size.x; ++c)
            std::memcpy(to + static_cast<size_t>(c) * 4,
                        from.data() + (static_cast<size_t>(sy) * whole.x + x + c * scale) * 4, 4);
    }
    return out;
}

// Gives nothing when the object is no object, the key is missing, the value is a fraction or a
// string, or its size exceeds 2^40. That bound lets callers add two results in 64 bits without
// overflow.
std::optional<int64_t> Integer(const Json& object, const char* key) {
    if (!object.is_object()) return std::nullopt;
    auto it = object.find(key);
    if (it == object.end() || !it->is_number_integer()) return std::nullopt;
    // Read as unsigned first, because a value above the signed 64-bit maximum would turn negative
    // if fetched as int64_t and could slip past the bound.
    if (it->is_number_unsigned()) {
        const uint64_t v = it->get<uint64_t>();
        if (v > uint64_t{1} << 40) return std::nullopt;
        return static_cast<int64_t>(v);
    }
    const int64_t v = it->get<int64_t>();
    if (v < -(int64_t{1} << 40) || v > int64_t{1} << 40) return std::nullopt;
    return v;
}

// A picture's file name beside the JSON: no folder, nothing hidden behind dots alone.
bool IsPlainName(const std::string& name) {
    // The length 3 is spelled out so that the zero byte counts among the refused characters;
    // without it the string would end before that byte.
    return !name.empty() && name != "." && name != ".." &&
           name.find_first_of(std::string("/\\\0", 3)) == std::string::npos;
}

// Both ping-pong spellings become the one PingPong value, and an unknown name falls back to
// Forward rather than refusing the sheet.
FrameTag::Direction DirectionOf(const std::string& name) {
    if (name == "reverse") return FrameTag::Direction::Reverse;
    if (name == "pingpong" || name == "pingpong_reverse") return FrameTag::Direction::PingPong;
    return FrameTag::Direction::Forward;
}

// Whether the JSON's arrays and objects nest no deeper than `most`, told in one pass over its
// bytes (strings skipped) before any of it is parsed: a sheet nests four deep, and a parser would
// build millions of empty levels of a hostile file before it found the file cut short.
bool NestsNoDeeperThan(const Bytes& bytes, int most) {
    int depth = 0;
    bool inString = false, escaped = false;
    for (uint8_t c : bytes) {
        if (inString) {
            // The byte after a backslash is passed over whatever it is, so an escaped quote does
            // not end the string and a bracket following it is still not counted.
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
            continue;
        }
        if (c == '"') inString = true;
        if (c == '[' || c == '{') {
            if (++depth > most) return false;
        }
        // Only depth is counted, not whether the brackets match; text with unpaired brackets is
        // left for the parser to refuse.
        if (c == ']' || c == '}') --depth;
    }
    return true;
}

Result<ImportedFrames> Sheet(const Bytes& bytes, const std::string& jsonName,
                             const std::function<Result<Bytes>(const std::string&)>& readPicture) {
    if (bytes.size() > kMaxJsonBytes) return Refused("its JSON is too long");
    if (!NestsNoDeeperThan(bytes, kMaxJsonDepth)) return Refused("its JSON nests too deep");
    // The last argument turns exceptions off, so a syntax error yields a discarded value, which
    // the next line tests.
    const Json doc = Json::parse(bytes.begin(), bytes.end(), nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) return Refused("its JSON is not sound");
    const auto framesAt = doc.find("frames");
    if (framesAt == doc.end() || !(framesAt->is_array() || framesAt->is_object()))
        return Refused("its JSON lists no frames");
    const Json& list = *framesAt;
    if (list.empty()) return Refused("its JSON lists no frames");
    if (list.size() > kMaxFrames)
        return Refused("it lists " + std::to_string(list.size()) + " frames, more than " +
                       std::to_string(kMaxFrames));
    // A missing or non-object meta acts as an empty one: the scale is 1, the picture's name comes
    // from the JSON's, and there are no tags. The contains test must come first, since operator[]
    // on a const object needs the key to exist.
    const Json meta =
        doc.contains("meta") && doc["meta"].is_object() ? doc["meta"] : Json::object();

    // The scale: a string, as the readers take it, or a number; 1 when missing.
    int64_t scale = 1;
    if (auto it = meta.find("scale"); it != meta.end()) {
        if (it->is_string()) {
            const std::string text = it->get<std::string>();
            // One or two digits, so std::stoll can neither throw nor overflow; Bounded does not
            // catch the exceptions it would raise. "08" reads as 8, while "1.5" and "-1" are
            // refused.
            if (text.empty() || text.size() > 2 ||
                !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
                return Refused("its scale \"" + text.substr(0, 16) + "\" is not a whole number");
            scale = std::stoll(text);
        } else if (auto n = Integer(meta, "scale")) {
            scale = *n;
        } else {
            return Refused("its scale is not a whole number");
        }
        // Covers the string and the number form alike. A scale of 0 has to stop here, because the
        // rectangles are divided by it below.
        if (scale < 1 || scale > 16) return Refused("its scale is " + std::to_string(scale));
    }

    std::string image;
    if (auto it = meta.find("image"); it != meta.end() && it->is_string()) {
        image = it->get<std::string>();
    } else {
        // The last extension is replaced: "hero.idle.json" looks for "hero.idle.png".
        const size_t dot = jsonName.rfind('.');
        image = (dot == std::string::npos ? jsonName : jsonName.substr(0, dot)) + ".png";
    }
    // Tested before readPicture sees the name, since FramesFromFile joins it to a folder. A name
    // with a folder in it is refused, not trimmed.
    if (!IsPlainName(image)) return Refused("its picture \"" + image + "\" is not beside it");

    // Every rectangle is checked against the picture's size before any is cut.
    Result<Bytes> pictureBytes = readPicture(image);
    if (!pictureBytes) return pictureBytes.error();
    Result<TexturePtr> picture = DecodeSheetPicture(*pictureBytes);
    if (!picture) return picture.error();
    const Int2 sheet = (*picture)->size();

    // Mixed units: x and y stay in the sheet's own pixels, while w and h are already divided by
    // the scale, which is how Cut expects them.
    struct Rect {
        int64_t x, y, w, h;
        int32_t duration;
    };
    std::vector<Rect> rects;
    uint64_t pixels = 0;
    // items() walks an array or an object alike, and ordered_json keeps an object's members in
    // file order. Tags refer to frames by position, so a sorting JSON type would break them by
    // putting "run 10" before "run 2".
    for (const auto& item : list.items()) {
        const Json& entry = item.value();
        const std::string name = "frame " + std::to_string(rects.size() + 1);
        if (!entry.is_object() || !entry.contains("frame"))
            return Refused(name + " has no rectangle");
        if (entry.contains("rotated") && entry["rotated"] == true)
            return Refused(name + " is rotated, which Brackwen does not turn back");
        const Json& f = entry["frame"];
        auto x = Integer(f, "x"), y = Integer(f, "y"), w = Integer(f, "w"), h = Integer(f, "h");
        if (!x || !y || !w || !h) return Refused(name + "'s rectangle is not whole numbers");
        if (*w < 1 || *h < 1)
            return Refused(name + " is " + std::to_string(*w) + " \u00d7 " + std::to_string(*h));
        // Checked with the unscaled width and height. Passing also means the four values fit the
        // sheet's 32-bit size, so the later narrowing casts lose nothing.
        if (*x < 0 || *y < 0 || *x + *w > sheet.x || *y + *h > sheet.y)
            return Refused(name + " lies outside the sheet");
        // The division drops any remainder. A width of 33 at scale 2 gives 16 columns, the last
        // sampled at x + 30, still inside the rectangle; a width below the scale gives 0 and is
        // refused next.
        const int64_t ow = *w / scale, oh = *h / scale;
        if (ow < 1 || oh < 1 || ow > kMaxSide || oh > kMaxSide)
            return Refused(name + " is " + std::to_string(ow) + " \u00d7 " + std::to_string(oh) +
                           " pixels unscaled; frames are 1 to 256 on a side");
        // Rectangles may overlap or repeat, so the sheet's own size does not limit this sum.
        // Adding up before any cutting refuses the sheet without allocating its frames.
        pixels += static_cast<uint64_t>(ow * oh);
        if (pixels > kMaxPixels) return Refused("its frames hold too many pixels");
        int32_t duration = 0;
        // A duration given as 0 or less is raised to 1, so 0 is left to mark an entry from which
        // none could be read.
        if (auto d = Integer(entry, "duration"))
            duration = static_cast<int32_t>(std::clamp<int64_t>(*d, 1, Document::kMaxTiming));
        rects.push_back({*x, *y, ow, oh, duration});
    }

    ImportedFrames out;
    if (auto it = meta.find("frameTags"); it != meta.end()) {
        if (!it->is_array()) return Refused("its tags are not a list");
        if (it->size() > Document::kMaxTags) return Refused("it has too many tags");
        for (const Json& t : *it) {
            // Both ends are inclusive and count from 0: with 4 frames, 0 to 3 is accepted and a
            // `to` of 4 is refused. A tag of one frame has equal ends. Integer gives nothing for a
            // non-object, so past this check t is known to be an object.
            auto from = Integer(t, "from"), to = Integer(t, "to");
            if (!from || !to || *from < 0 || *to < *from ||
                *to >= static_cast<int64_t>(rects.size()))
                return Refused("a tag's frames are not all in the sheet");
            FrameTag tag;
            tag.from = static_cast<int32_t>(*from);
            tag.to = static_cast<int32_t>(*to);
            if (t.contains("name") && t["name"].is_string())
                tag.name = t["name"].get<std::string>();
            if (tag.name.size() > Document::kMaxNameBytes) tag.name.resize(Document::kMaxNameBytes);
            if (t.contains("direction") && t["direction"].is_string())
                tag.direction = DirectionOf(t["direction"].get<std::string>());
            out.tags.push_back(std::move(tag));
        }
    }
    // Cutting waits until the rectangles and the tags have passed, so a bad tag costs no pixel
    // copies.
    for (const Rect& r : rects) {
        const Int2 size{static_cast<int32_t>(r.w), static_cast<int32_t>(r.h)};
        out.frames.push_back(
            FrameOf(size,
                    Cut(**picture, static_cast<int32_t>(r.x), static_cast<int32_t>(r.y), size,
                        static_cast<int32_t>(scale)),
                    r.duration));
    }
    return out;
}

// Runs read and turns the listed exceptions into an Error, so read's return type must be
// constructible from one. std::length_error is what a container throws when asked for more than it
// can ever hold. Other exceptions pass through.
template <typename F>
auto Bounded(F&& read) -> decltype(read()) {
    try {
        return read();
    } catch (const std::bad_alloc&) {
        return Error{"not enough memory to bring the file in"};
    } catch (const std::length_error&) {
        return Error{"not enough memory to bring the file in"};
    } catch (const nlohmann::json::exception&) {
        return Refused("its JSON is not sound");
    }
}

}  // namespace

Result<TexturePtr> DecodeSheetPicture(const Bytes& bytes) {
    // Learns the size through a reader over the bytes in memory, so an oversized picture is
    // refused before its pixels are decoded. The reader returns how many bytes it copied, 0 at or
    // past the end; testing `at` first keeps the subtraction below from wrapping.
    std::optional<Int2> size = ReadPictureSize([&](uint64_t at, uint8_t* out, size_t n) {
        if (at >= bytes.size()) return size_t{0};
        n = std::min<size_t>(n, bytes.size() - static_cast<size_t>(at));
        std::memcpy(out, bytes.data() + at, n);
        return n;
    });
    if (!size) return Error{"the sheet's picture is not a PNG or JPEG picture"};
    // The area is limited as well as each side, and must be checked here because DecodePicture is
    // handed only a side limit.
    if (size->x > kMaxSheetSide || size->y > kMaxSheetSide ||
        static_cast<uint64_t>(size->x) * static_cast<uint64_t>(size->y) > kMaxSheetPixels)
        return Error{"the sheet's picture is " + std::to_string(size->x) + " \u00d7 " +
                     std::to_string(size->y) + " pixels, more than Brackwen cuts"};
    return DecodePicture(bytes, kMaxSheetSide);
}

// The limits go to the decoder itself, and each frame takes the GIF's one common size. Pixel
// buffers are moved out of the decoded result, not copied.
Result<ImportedFrames> FramesFromGif(const Bytes& gif) {
    return Bounded([&]() -> Result<ImportedFrames> {
        Result<DecodedGif> decoded =
            DecodeGif(gif, {.maxSide = kMaxSide, .maxFrames = kMaxFrames, .maxPixels = kMaxPixels});
        if (!decoded) return decoded.error();
        ImportedFrames out;
        for (DecodedGif::Frame& f : decoded->frames)
            out.frames.push_back(FrameOf(decoded->size, std::move(f.pixels), f.milliseconds));
        return out;
    });
}

// readPicture must be callable. It is called at most once, with a plain file name, after the
// JSON's size, nesting, frame list and scale have been accepted.
Result<ImportedFrames> FramesFromSheet(
    const Bytes& json, const std::string& jsonName,
    const std::function<Result<Bytes>(const std::string& name)>& readPicture) {
    return Bounded([&] { return Sheet(json, jsonName, readPicture); });
}

Result<ImportedFrames> FramesFromGrid(const Bytes& bytes, Int2 cell) {
    return Bounded([&]() -> Result<ImportedFrames> {
        if (cell.x < 1 || cell.y < 1 || cell.x > kMaxSide || cell.y > kMaxSide)
            return Error{"cannot cut the sheet: cells are 1 to 256 on a side"};
        Result<TexturePtr> picture = DecodeSheetPicture(bytes);
        if (!picture) return picture.error();
        const Int2 size = (*picture)->size();
        // Whole cells only: a sheet 100 wide cut at 32 gives 3 columns, and the 4 pixels left at
        // the right are dropped, as are spare rows at the bottom.
        const int64_t columns = size.x / cell.x, rows = size.y / cell.y;
        if (columns < 1 || rows < 1)
            return Error{"cannot cut the sheet: it is smaller than one cell"};
        if (static_cast<uint64_t>(columns * rows) > kMaxFrames)
            return Error{"cannot cut the sheet: it gives " + std::to_string(columns * rows) +
                         " cells, more than " + std::to_string(kMaxFrames)};
        if (static_cast<uint64_t>(columns * rows) * static_cast<uint64_t>(cell.x) *
                static_cast<uint64_t>(cell.y) >
            kMaxPixels)
            return Error{"cannot cut the sheet: its cells hold too many pixels"};
        ImportedFrames out;
        size_t kept = 0;  // the cells up to the last that is not see-through
        for (int64_t r = 0; r < rows; ++r)
            for (int64_t c = 0; c < columns; ++c) {
                // Cells run left to right, then down from the top, which sets the frame order.
                std::vector<uint8_t> pixels = Cut(**picture, static_cast<int32_t>(c * cell.x),
                                                  static_cast<int32_t>(r * cell.y), cell, 1);
                bool seen = false;
                // Every fourth byte from index 3 is a pixel's alpha; one non-zero value is enough
                // to end the search.
                for (size_t i = 3; i < pixels.size() && !seen; i += 4)
                    seen = pixels[i] != 0;
                out.frames.push_back(FrameOf(cell, std::move(pixels), 0));
                if (seen) kept = out.frames.size();
            }
        if (kept == 0) return Error{"cannot cut the sheet: every cell is see-through"};
        // Drops the empty cells after the last drawn one but keeps gaps between drawn ones. If
        // cells 0, 1 and 4 of 8 have pixels, kept is 5, and the empty cells 2 and 3 stay as
        // frames.
        out.frames.resize(kept);
        return out;
    });
}

ImportKind ImportKindOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    const size_t dot = path.rfind('.');
    // A dot before the last slash belongs to a folder, so "art.v2/hero" has no extension. The
    // extension is then compared exactly, in lower case.
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return ImportKind::kNone;
    const std::string extension = path.substr(dot + 1);
    if (extension == "png" || extension == "jpg" || extension == "jpeg")
        return ImportKind::kPicture;
    if (extension == "gif") return ImportKind::kGif;
    if (extension == "json") return ImportKind::kSheet;
    if (extension == "bwk") return ImportKind::kWork;
    return ImportKind::kNone;
}

Result<ImportedFrames> FramesFromFile(const std::string& path, const Bytes& bytes, Int2 grid,
                                      FileSystem& files, uint64_t maxPictureBytes) {
    const size_t slash = path.rfind('/');
    // A bare file name uses the current folder. For "/sheet.json" the folder is empty, and joining
    // it with "/" below still gives a path at the root.
    const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash);
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    switch (ImportKindOf(path)) {
        case ImportKind::kPicture: {
            // The grid matters for pictures alone. Unless both sides are positive, the whole
            // picture becomes a single frame and must itself fit within kMaxSide.
            if (grid.x > 0 && grid.y > 0) return FramesFromGrid(bytes, grid);
            Result<TexturePtr> picture = DecodePicture(bytes, kMaxSide);
            if (!picture) return picture.error();
            ImportedFrames out;
            out.frames.push_back(std::make_shared<StoredImage>(**picture));
            return out;
        }
        case ImportKind::kGif:
            return FramesFromGif(bytes);
        case ImportKind::kSheet:
            return FramesFromSheet(bytes, name, [&](const std::string& image) -> Result<Bytes> {
                // The JSON names this file, so its size is capped by maxPictureBytes as it is
                // read.
                return files.ReadFileAtMost(folder + "/" + image, maxPictureBytes);
            });
        // A work file is a recognised kind but yields no frames here, so it ends in the same error
        // as an unknown one.
        case ImportKind::kWork:
        case ImportKind::kNone:
            break;
    }
    return Error{"cannot bring in " + name + " as frames"};
}

}  // namespace bw
