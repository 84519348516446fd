#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "storage/work_file.h"

namespace bw {

// The journal beside a work file: records appended after it, each the whole work as it is after a
// change, told by what it keeps of the state before it (the frames and layers that did not
// change are named, not written again). A record is whole or it is not read: a kill in the middle
// of an append leaves the state of the record before. The layout is in docs/work-file.md.
namespace work_journal {

inline constexpr uint32_t kVersion = 1;
inline constexpr size_t kHeaderBytes = 16;
// A record's own header: its length and its checksum.
inline constexpr size_t kRecordHeaderBytes = 8;

}  // namespace work_journal

// A frame of a record: the previous state's frame at `same`, unchanged; or a frame of its own,
// whose layers are packed here, or named in the previous state by `from` (frame, slot) when they
// did not change.
struct JournalFrame {
    int32_t same = -1;
    PackedFrame frame;
    std::array<std::pair<int32_t, int32_t>, StoredImage::kLayerSlots> from{};

    JournalFrame() { from.fill({-1, -1}); }
};

struct JournalRecord {
    WorkSettings settings;
    enum class Copy : uint8_t { kNone = 0, kSame = 1, kNew = 2 };
    Copy copy = Copy::kNone;
    Int2 copySize;
    PackedPixels copyPixels;
    std::vector<JournalFrame> frames;
};

// The journal's first bytes, for the work file whose header has this checksum.
Bytes JournalHeader(uint32_t workFileCrc);
// The checksum a work file's header gives its body: what a journal belongs to.
uint32_t WorkFileCrc(const Bytes& file);
// One record, ready to be appended; an error when the work breaks a limit the reader would
// refuse.
Result<Bytes> EncodeJournalRecord(const JournalRecord& record);

// A work file and the journal written after it, read as one: the state of the last whole record
// that belongs to the file. `journalRecords` tells how many records were taken, and
// `journalWhole` whether the journal had nothing after them that could not be read.
struct JournalRead {
    size_t records = 0;
    bool whole = true;
};
Result<RestoredWork> DecodeWork(const Bytes& file, const Bytes& journal, JournalRead* read,
                                DecodeOptions options = {});

}  // namespace bw
