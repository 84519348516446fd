/*
 * Turns a work's state into a journal record ready to append, and rebuilds the last readable state
 * from a work file and its journal. Encoding checks the record, writes its payload, then fills in
 * the op count, length and checksum. Decoding parses the work file into spans, runs one record
 * after another through Apply, each from the state the one before it left, and makes the work
 * once, from the last state reached. Records name frames by their index in the preceding state, so
 * their order matters.
 */
#include "storage/work_journal.h"

#include <cstring>
#include <new>
#include <stdexcept>
#include <string>

#include "storage/work_codec.h"

namespace bw {
namespace {

using namespace work_codec;

constexpr uint8_t kSignature[8] = {0x89, 'B', 'W', 'J', 0x0D, 0x0A, 0x1A, 0x0A};
// These bytes are stored in records, so their values must stay as they are. No op is 0, so a zero
// byte where an op should be is refused.
enum Op : uint8_t { kRun = 1, kFrame = 2 };
enum Source : uint8_t { kPacked = 0, kKept = 1 };

// Gives the first reason to refuse the record, or nothing when it can be written. Frames with
// `same` set are passed over, as their other fields are not written. Whether `same` and `from`
// name something that exists cannot be told without the state before; Apply checks that on
// reading.
std::optional<std::string> WhyNotEncodable(const JournalRecord& r) {
    if (auto why = CheckSettings(r.settings, r.frames.size())) return why;
    if (r.copy == JournalRecord::Copy::kNew &&
        (!r.copyPixels || !IsSide(r.copySize.x) || !IsSide(r.copySize.y)))
        return "the copy buffer is " + SizeText(r.copySize.x, r.copySize.y);
    for (const JournalFrame& f : r.frames) {
        if (f.same >= 0) continue;
        if (!IsSide(f.frame.size.x) || !IsSide(f.frame.size.y))
            return "a frame is " + SizeText(f.frame.size.x, f.frame.size.y);
        if (f.frame.duration < 1 || f.frame.duration > work_file::kMaxTiming)
            return "a frame shows for " + std::to_string(f.frame.duration) + " ms";
        if (!f.frame.layers[0]) return "a frame has no first layer";
        for (size_t k = 0; k < f.frame.layers.size(); ++k)
            if (f.frame.layers[k] && !f.frame.layers[k]->pixels && f.from[k].first < 0)
                return "a layer has no pixels";
    }
    return std::nullopt;
}

// ---- Reading -----------------------------------------------------------------------------------

uint64_t Pixels(const WorkSpans& w) {
    uint64_t n = w.copy ? static_cast<uint64_t>(w.copy->first.x) * w.copy->first.y : 0;
    // A frame counts each time it is placed, so one kept twice counts twice. A 5 x 3 frame with
    // slots 0 and 4 adds 2 * 15 = 30.
    for (const FrameSpans& f : w.frames)
        for (int k = 0; k < StoredImage::kLayerSlots; ++k)
            if (f.present & (1u << k)) n += static_cast<uint64_t>(f.size.x) * f.size.y;
    return n;
}

// The state after one record, from the state before it.
Result<WorkSpans> Apply(const WorkSpans& before, const uint8_t* data, size_t size,
                        uint64_t maxPixels) {
    Reader r(data, size);
    WorkSpans after;
    after.version = before.version;
    // A record's settings and frames are of its work file's version.
    Result<uint32_t> frameCount = ReadSettings(r, after.settings, before.version);
    if (!frameCount) return frameCount.error();
    // The pixel budget is checked for the whole state below; here only the blocks.
    PictureCheck check{r, ~uint64_t{0}, before.version, after.settings.timing};
    const uint32_t copy = r.U8();
    if (copy == static_cast<uint32_t>(JournalRecord::Copy::kSame)) {
        after.copy = before.copy;
    } else if (copy == static_cast<uint32_t>(JournalRecord::Copy::kNew)) {
        // `check` reads through the same reader, so afterwards `r` stands past the copy buffer, at
        // the op count.
        auto made = check.Copy();
        if (!made) return made.error();
        if (!*made) return Damaged("a record's copy buffer has no size");
        after.copy = *made;
    } else if (copy != static_cast<uint32_t>(JournalRecord::Copy::kNone)) {
        return Damaged("a record's copy buffer is neither kept nor new");
    }
    const uint32_t ops = r.U32();
    // Each op adds at least one frame, so there cannot be more ops than frames. A run takes 1 + 4
    // + 4 = 9 bytes; with 26 bytes left, 26 / 9 = 2, and a count of 3 is refused.
    if (ops > *frameCount || r.left() / 9 < ops) return Damaged("a record is cut short");
    after.frames.reserve(*frameCount);
    const size_t known = before.frames.size();
    for (uint32_t i = 0; i < ops && !r.short_(); ++i) {
        const uint32_t op = r.U8();
        if (op == kRun) {
            // 64-bit sums cannot wrap: first = 0xFFFFFFFF with count = 1 gives 2^32 and is
            // refused, where 32 bits would give 0. An empty run is refused too, which keeps the
            // rule that an op adds a frame.
            const uint64_t first = r.U32(), count = r.U32();
            if (count == 0 || first + count > known || after.frames.size() + count > *frameCount)
                return Damaged("a record keeps frames that are not there");
            after.frames.insert(after.frames.end(), before.frames.begin() + first,
                                before.frames.begin() + first + count);
            continue;
        }
        if (op != kFrame) return Damaged("a record holds something that is not a frame");
        if (after.frames.size() >= *frameCount) return Damaged("a record has too many frames");
        const std::string name = "frame " + std::to_string(after.frames.size() + 1);
        Result<FrameSpans> f = check.FrameHeader(name);
        if (!f) return f.error();
        for (int k = 0; k < StoredImage::kLayerSlots; ++k) {
            if (!(f->present & (1u << k))) continue;
            const uint32_t source = r.U8();
            if (source == kPacked) {
                Result<BlockSpan> block = check.Block(f->size, "a layer of " + name);
                if (!block) return block.error();
                f->blocks[static_cast<size_t>(k)] = *block;
            } else if (source == kKept) {
                const uint32_t from = r.U32(), slot = r.U8();
                // The index and slot are checked before they are used to look anything up. The
                // sizes must match because the block becomes a layer of this frame. The slot may
                // differ from k, so a layer can move to another slot without being packed again.
                if (from >= known || slot >= StoredImage::kLayerSlots ||
                    !(before.frames[from].present & (1u << slot)) ||
                    before.frames[from].size != f->size)
                    return Damaged("a record keeps a layer that is not there");
                f->blocks[static_cast<size_t>(k)] = before.frames[from].blocks[slot];
            } else {
                return Damaged("a layer is neither packed nor kept");
            }
        }
        after.frames.push_back(*f);
    }
    if (r.short_()) return Damaged("a record is cut short");
    if (r.left() != 0) return Damaged("a record has bytes after its end");
    if (after.frames.size() != *frameCount) return Damaged("a record has too few frames");
    // Before version 3 every frame shows for the one time per frame, the record's.
    if (before.version < 3)
        for (FrameSpans& f : after.frames)
            f.duration = after.settings.timing;
    // A kept frame costs a record few bytes however large it is, so the limit is put on the state
    // made, not on the record's length.
    if (Pixels(after) > maxPixels) return Damaged("it holds too many pixels");
    return after;
}

Result<RestoredWork> Decode(const Bytes& file, const Bytes& journal, JournalRead* read,
                            const DecodeOptions& options) {
    JournalRead local;
    JournalRead& out = read ? *read : local;
    // Reset first, so a JournalRead used again carries nothing over. An error from the work file
    // below leaves 0 records and `whole` true, so the result has to be looked at before these.
    out = {};
    Result<WorkBody> body = ReadWorkHeader(file, options);
    if (!body) return body.error();
    Result<WorkSpans> state = ParseBody(body->data, body->size, body->version, options.maxPixels);
    if (!state) return state.error();
    // Journals follow files of version 2 on: an older file is read alone.
    if (body->version < 2) {
        out.whole = journal.empty();
        return MakeWork(*state, options.onlyFirstFrame);
    }
    if (journal.empty()) return MakeWork(*state, options.onlyFirstFrame);
    // The length test comes first, as the comparison reads 8 bytes and the reader below takes the
    // 8 after them.
    if (journal.size() < work_journal::kHeaderBytes ||
        std::memcmp(journal.data(), kSignature, 8) != 0) {
        out.whole = false;
        return MakeWork(*state, options.onlyFirstFrame);
    }
    Reader jh(journal.data() + 8, 8);
    const uint32_t journalVersion = jh.U32(), belongsTo = jh.U32();
    if (journalVersion != work_journal::kVersion || belongsTo != WorkFileCrc(file)) {
        // A journal of another work file (one replaced since) says nothing of this one.
        out.whole = false;
        return MakeWork(*state, options.onlyFirstFrame);
    }
    size_t at = work_journal::kHeaderBytes;
    while (at < journal.size()) {
        // From 1 to 7 bytes left cannot hold a record header. With none left the loop has ended
        // and the journal is whole.
        if (journal.size() - at < work_journal::kRecordHeaderBytes) {
            out.whole = false;
            break;
        }
        Reader rh(journal.data() + at, work_journal::kRecordHeaderBytes);
        const uint32_t length = rh.U32(), crc = rh.U32();
        const uint8_t* payload = journal.data() + at + work_journal::kRecordHeaderBytes;
        const size_t left = journal.size() - at - work_journal::kRecordHeaderBytes;
        // The length is compared with what is left before the checksum runs over that many bytes.
        // The same test keeps `at` from passing the journal's end.
        if (length > left || (options.verifyChecksum && Crc32(payload, length) != crc)) {
            out.whole = false;
            break;
        }
        // A failed record ends the reading even if good ones follow, since those name frames of
        // the state it would have made. Apply builds a new state, so `state` is still the last
        // good one.
        Result<WorkSpans> next = Apply(*state, payload, length, options.maxPixels);
        if (!next) {
            out.whole = false;
            break;
        }
        state = std::move(next);
        ++out.records;
        at += work_journal::kRecordHeaderBytes + length;
    }
    // The choice of only the first frame waits until here, because a record can bring a later
    // frame of the state before it to the front.
    return MakeWork(*state, options.onlyFirstFrame);
}

}  // namespace

Bytes JournalHeader(uint32_t workFileCrc) {
    Bytes out(kSignature, kSignature + 8);
    Writer w(out);
    w.U32(work_journal::kVersion);
    w.U32(workFileCrc);
    return out;
}

uint32_t WorkFileCrc(const Bytes& file) {
    if (file.size() < work_file::kHeaderBytes) return 0;
    Reader r(file.data() + 12, 4);
    return r.U32();
}

Result<Bytes> EncodeJournalRecord(const JournalRecord& record) {
    if (auto why = WhyNotEncodable(record)) return Error{"cannot keep the work: " + *why};
    // The record header stays zero until the payload is complete, because its length and checksum
    // cover the payload alone.
    Bytes out(work_journal::kRecordHeaderBytes, 0);
    Writer w(out);
    WriteSettings(w, record.settings, record.frames.size());
    w.U8(static_cast<uint32_t>(record.copy));
    if (record.copy == JournalRecord::Copy::kNew) {
        w.U32(static_cast<uint32_t>(record.copySize.x));
        w.U32(static_cast<uint32_t>(record.copySize.y));
        w.Block(*record.copyPixels);
    }
    // Frames kept one after another, from frames one after another, are one run.
    const size_t opsAt = out.size();
    w.U32(0);
    uint32_t ops = 0;
    for (size_t i = 0; i < record.frames.size();) {
        const JournalFrame& f = record.frames[i];
        ++ops;
        if (f.same >= 0) {
            size_t j = i + 1;
            // The run goes on while `same` rises by one with each frame: 0, 1, 2 is one run (first
            // 0, count 3), while 3, 1 makes two. A frame of its own has -1 and ends it.
            while (j < record.frames.size() &&
                   record.frames[j].same == f.same + static_cast<int32_t>(j - i))
                ++j;
            w.U8(kRun);
            w.U32(static_cast<uint32_t>(f.same));
            w.U32(static_cast<uint32_t>(j - i));
            i = j;
            continue;
        }
        uint32_t present = 0;
        for (int k = 0; k < StoredImage::kLayerSlots; ++k)
            if (f.frame.layers[static_cast<size_t>(k)]) present |= 1u << k;
        w.U8(kFrame);
        WriteFrameHeader(w, f.frame, present);
        for (int k = 0; k < StoredImage::kLayerSlots; ++k) {
            const auto& layer = f.frame.layers[static_cast<size_t>(k)];
            if (!layer) continue;
            if (layer->pixels) {
                w.U8(kPacked);
                w.Block(*layer->pixels);
            } else {
                w.U8(kKept);
                w.U32(static_cast<uint32_t>(f.from[static_cast<size_t>(k)].first));
                w.U8(static_cast<uint32_t>(f.from[static_cast<size_t>(k)].second));
            }
        }
        ++i;
    }
    // Lowest byte first, as the reader's U32 expects: 300 ops become 2C 01 00 00.
    for (int b = 0; b < 4; ++b)
        out[opsAt + static_cast<size_t>(b)] = static_cast<uint8_t>(ops >> (8 * b));
    const uint32_t length = static_cast<uint32_t>(out.size() - work_journal::kRecordHeaderBytes);
    const uint32_t crc = Crc32(out.data() + work_journal::kRecordHeaderBytes, length);
    for (int b = 0; b < 4; ++b) {
        out[static_cast<size_t>(b)] = static_cast<uint8_t>(length >> (8 * b));
        out[4 + static_cast<size_t>(b)] = static_cast<uint8_t>(crc >> (8 * b));
    }
    return out;
}

Result<RestoredWork> DecodeWork(const Bytes& file, const Bytes& journal, JournalRead* read,
                                DecodeOptions options) {
    // A vector throws length_error when asked for more than it could ever hold, and bad_alloc when
    // memory runs out; both come back as the same error.
    try {
        return Decode(file, journal, read, options);
    } catch (const std::bad_alloc&) {
        return Error{"cannot read the work file: not enough memory"};
    } catch (const std::length_error&) {
        return Error{"cannot read the work file: not enough memory"};
    }
}

}  // namespace bw
