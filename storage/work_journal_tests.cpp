// The journal after a work file: records that name what did not change, read back state by
// state; a record cut short or changed leaves the state before it, whatever byte the cut falls on.

#include "storage/work_journal.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace bw {
namespace {

// Makes a picture of sparse noise: about one pixel in four gets random channels and the rest stay
// zero. mt19937 gives the same numbers for the same seed, so each run sees the same pixels. The
// slots draw from one generator in turn, which makes the layers of a frame differ.
ImagePtr Frame(Int2 size, uint32_t seed, std::vector<int> slots) {
    auto f = std::make_shared<StoredImage>();
    f->size = size;
    f->duration = 100;
    std::mt19937 rng(seed);
    for (int k : slots) {
        auto layer = std::make_shared<ImageLayer>(size);
        std::vector<uint8_t> bytes(static_cast<size_t>(size.x) * size.y * 4, 0);
        for (size_t i = 0; i < bytes.size() / 4; ++i)
            if (rng() % 4 == 0)
                for (int c = 0; c < 4; ++c)
                    bytes[i * 4 + c] = static_cast<uint8_t>(rng());
        layer->tex->SetBytes(bytes);
        layer->tex->Apply();
        f->layers[static_cast<size_t>(k)] = std::move(layer);
    }
    return f;
}

WorkSettings Settings(int frames, int timing) {
    WorkSettings s;
    s.currentImage = frames - 1;
    s.timing = timing;
    s.tools = {{"pencil", {2}}};
    return s;
}

// Packs the frame as a work of one frame and takes it out again. The tests then clear pixels in
// the result to turn a packed layer into a kept one.
PackedFrame Packed(const ImagePtr& f) {
    return PackWork(Settings(1, 100), {f}, nullptr).frames[0];
}

// A base of three frames and a journal of three records after it, with the states each leaves.
struct Sample {
    // states[n] and settings[n] are what the work should be after n records, with the base at 0;
    // record n ends at ends[n - 1].
    std::vector<std::vector<ImagePtr>> states;
    std::vector<WorkSettings> settings;
    Bytes file, journal;
    std::vector<size_t> ends;  // where each record ends in the journal

    Sample() {
        states.push_back({Frame({8, 8}, 1, {0}), Frame({5, 3}, 2, {0, 4}), Frame({8, 8}, 3, {0})});
        settings.push_back(Settings(3, 100));
        Result<Bytes> f = EncodeWork(PackWork(settings[0], states[0], nullptr));
        EXPECT_TRUE(f);
        file = *f;
        journal = JournalHeader(WorkFileCrc(file));

        // 1: frame 1 drawn on (its slot 4 kept), the others kept as runs.
        ImagePtr drawn = Frame({5, 3}, 9, {0, 4});
        drawn->layers[4] = states[0][1]->layers[4];
        JournalRecord r1;
        // The common time goes from 100 to 250, yet the frames are still expected to show for 100:
        // having times of their own, they do not follow the record's.
        r1.settings = settings.emplace_back(Settings(3, 250));
        r1.frames.resize(3);
        r1.frames[0].same = 0;
        r1.frames[1].frame = Packed(drawn);
        // The layer itself stays non-null so that its present bit is written; the missing pixels
        // make the encoder name frame 1, slot 4 instead of packing a block.
        r1.frames[1].frame.layers[4]->pixels = nullptr;
        r1.frames[1].from[4] = {1, 4};
        r1.frames[2].same = 2;
        Append(r1, {states[0][0], drawn, states[0][2]});

        // 2: a new frame in front, the list moved on by one, a copy buffer.
        ImagePtr added = Frame({2, 2}, 11, {0});
        JournalRecord r2;
        r2.settings = settings.emplace_back(Settings(4, 40));
        r2.frames.resize(4);
        r2.frames[0].frame = Packed(added);
        // Frames 1, 2, 3 keep 0, 1, 2, which the encoder joins into a single run: first 0, count
        // 3.
        for (int i = 1; i < 4; ++i)
            r2.frames[static_cast<size_t>(i)].same = i - 1;
        Append(r2, {added, states[1][0], states[1][1], states[1][2]});

        // 3: two frames deleted and two swapped.
        JournalRecord r3;
        r3.settings = settings.emplace_back(Settings(2, 40));
        r3.frames.resize(2);
        // Indexes count in the state after record 2, not in the base: 3 is the base's last frame
        // and 1 its first. As 1 does not follow 3, these are two runs.
        r3.frames[0].same = 3;
        r3.frames[1].same = 1;
        Append(r3, {states[2][3], states[2][1]});
    }

    void Append(const JournalRecord& r, std::vector<ImagePtr> after) {
        Result<Bytes> bytes = EncodeJournalRecord(r);
        EXPECT_TRUE(bytes) << (bytes ? "" : bytes.error().message);
        journal.insert(journal.end(), bytes->begin(), bytes->end());
        ends.push_back(journal.size());
        states.push_back(std::move(after));
    }
};

// An ASSERT here ends this helper but not the test that called it. It is used where going on would
// index past the frames or follow a null layer. The copy buffer is not compared.
void ExpectState(const RestoredWork& got, const std::vector<ImagePtr>& want,
                 const WorkSettings& settings) {
    EXPECT_EQ(got.settings, settings);
    ASSERT_EQ(got.frames.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
        ASSERT_EQ(got.frames[i]->size, want[i]->size) << i;
        EXPECT_EQ(got.frames[i]->duration, want[i]->duration) << i;
        for (size_t k = 0; k < StoredImage::kLayerSlots; ++k) {
            ASSERT_EQ(got.frames[i]->layers[k] != nullptr, want[i]->layers[k] != nullptr);
            if (!want[i]->layers[k]) continue;
            EXPECT_EQ(got.frames[i]->layers[k]->tex->bytes(), want[i]->layers[k]->tex->bytes())
                << "frame " << i << " slot " << k;
        }
    }
}

TEST(WorkJournalTest, EachRecordGivesItsStateWithWhatItKept) {
    Sample s;
    for (size_t n = 0; n <= s.ends.size(); ++n) {
        SCOPED_TRACE("records " + std::to_string(n));
        const size_t length = n == 0 ? work_journal::kHeaderBytes : s.ends[n - 1];
        const Bytes journal(s.journal.begin(),
                            s.journal.begin() + static_cast<std::ptrdiff_t>(length));
        JournalRead read;
        Result<RestoredWork> work = DecodeWork(s.file, journal, &read);
        ASSERT_TRUE(work) << work.error().message;
        EXPECT_EQ(read.records, n);
        EXPECT_TRUE(read.whole);
        ExpectState(*work, s.states[n], s.settings[n]);
    }
    // A record of one drawn layer holds that layer, not the frames or layers it kept.
    EXPECT_LT(s.ends[0] - work_journal::kHeaderBytes, 5 * 3 * 4 + 600u);
}

TEST(WorkJournalTest, ARecordCutShortOrChangedLeavesTheStateBeforeIt) {
    Sample s;
    const size_t from = s.ends[1];  // the last record runs from here to the end
    // Starts one byte in, since a cut exactly at `from` would leave a whole journal of two
    // records. Cuts that leave 1 to 7 bytes are too short for a record header; later ones leave a
    // length larger than what follows it.
    for (size_t cut = from + 1; cut < s.journal.size(); ++cut) {
        const Bytes journal(s.journal.begin(),
                            s.journal.begin() + static_cast<std::ptrdiff_t>(cut));
        JournalRead read;
        Result<RestoredWork> work = DecodeWork(s.file, journal, &read);
        ASSERT_TRUE(work) << cut;
        EXPECT_EQ(read.records, 2u) << cut;
        EXPECT_FALSE(read.whole) << cut;
        ExpectState(*work, s.states[2], s.settings[2]);
    }
    std::mt19937 rng(3);
    for (int i = 0; i < 100; ++i) {
        Bytes journal = s.journal;
        // XOR with a value from 1 to 255 always changes the byte. It can fall in the record's
        // length, its checksum or its payload, and in each case the two records before must still
        // be read.
        journal[from + rng() % (journal.size() - from)] ^= static_cast<uint8_t>(1 + rng() % 255);
        JournalRead read;
        Result<RestoredWork> work = DecodeWork(s.file, journal, &read);
        ASSERT_TRUE(work);
        EXPECT_EQ(read.records, 2u);
        ExpectState(*work, s.states[2], s.settings[2]);
    }
}

TEST(WorkJournalTest, AJournalOfAnotherFileSaysNothing) {
    Sample s;
    // The work file replaced by a new one (a different checksum): the old journal is not read.
    Result<Bytes> other = EncodeWork(PackWork(Settings(2, 100), s.states[3], nullptr));
    ASSERT_TRUE(other);
    JournalRead read;
    Result<RestoredWork> work = DecodeWork(*other, s.journal, &read);
    ASSERT_TRUE(work);
    EXPECT_EQ(read.records, 0u);
    EXPECT_FALSE(read.whole);
    ExpectState(*work, s.states[3], Settings(2, 100));
    // Not a journal at all, and a damaged work file, are what they are.
    EXPECT_TRUE(DecodeWork(s.file, Bytes(40, 7), &read));
    // Its 40 bytes are more than a journal header, so it is the signature that fails here, not the
    // length.
    EXPECT_FALSE(read.whole);
    Bytes broken = s.file;
    broken[broken.size() - 2] ^= 1;
    // A bad work file is an error whatever the journal holds, because the records have no state to
    // start from without it.
    EXPECT_FALSE(DecodeWork(broken, s.journal, &read));
}

// A frame whose time alone changed is a record of its header that keeps all its layers; the
// frames kept as they were keep their times.
TEST(WorkJournalTest, AChangedTimeIsARecordOfAFewBytes) {
    Sample s;
    std::vector<ImagePtr> base = {Frame({8, 8}, 1, {0}), Frame({5, 3}, 2, {0, 4})};
    // Times unlike each other and unlike the 100 in the settings, so that a frame falling back to
    // the common time would show.
    base[0]->duration = 70;
    base[1]->duration = 900;
    WorkSettings settings = Settings(2, 100);
    settings.tags = {{"both", 0, 1, FrameTag::Direction::PingPong}};
    Result<Bytes> file = EncodeWork(PackWork(settings, base, nullptr));
    ASSERT_TRUE(file);
    ImagePtr slower = std::make_shared<StoredImage>(*base[1]);
    slower->layers = base[1]->layers;
    slower->duration = 1500;
    JournalRecord r;
    r.settings = settings;
    r.settings.tags[0].direction = FrameTag::Direction::Reverse;
    r.frames.resize(2);
    r.frames[0].same = 0;
    r.frames[1].frame = Packed(slower);
    for (int k : {0, 4}) {
        r.frames[1].frame.layers[static_cast<size_t>(k)]->pixels = nullptr;
        r.frames[1].from[static_cast<size_t>(k)] = {1, k};
    }
    Result<Bytes> record = EncodeJournalRecord(r);
    ASSERT_TRUE(record) << record.error().message;
    JournalRecord same = r;
    same.frames[1] = {};
    same.frames[1].same = 1;
    Result<Bytes> unchanged = EncodeJournalRecord(same);
    ASSERT_TRUE(unchanged);
    // `unchanged` holds both frames in one 9-byte run. `record` still has a 9-byte run, for frame
    // 0 alone, so its frame op is all extra: 1 for the op, 16 for the header, and 1 + 4 + 1
    // (source, frame, slot) for each of two layers, 29 bytes in all.
    EXPECT_EQ(record->size(), unchanged->size() + 1 + 16 + 2 * (1 + 4 + 1))
        << "a frame header and two layers named, in place of the kept frame";
    Bytes journal = JournalHeader(WorkFileCrc(*file));
    journal.insert(journal.end(), record->begin(), record->end());
    JournalRead read;
    Result<RestoredWork> work = DecodeWork(*file, journal, &read);
    ASSERT_TRUE(work) << work.error().message;
    EXPECT_EQ(read.records, 1u);
    ExpectState(*work, {base[0], slower}, r.settings);
}

TEST(WorkJournalTest, RecordsThatNameWhatIsNotThereAreRefused) {
    Sample s;
    const ImagePtr one = s.states[0][0];
    // Starts from a well-formed record of one frame and makes one change. The encoder does not see
    // the state before, so it must succeed; the refusal has to come from Apply, after the checksum
    // has matched, and the base state must come back.
    auto refused = [&](const char* what, std::function<void(JournalRecord&)> change) {
        JournalRecord r;
        r.settings = Settings(1, 100);
        r.frames.resize(1);
        r.frames[0].frame = Packed(one);
        change(r);
        Result<Bytes> bytes = EncodeJournalRecord(r);
        ASSERT_TRUE(bytes) << what;
        Bytes journal = JournalHeader(WorkFileCrc(s.file));
        journal.insert(journal.end(), bytes->begin(), bytes->end());
        JournalRead read;
        Result<RestoredWork> work = DecodeWork(s.file, journal, &read);
        ASSERT_TRUE(work) << what;
        EXPECT_EQ(read.records, 0u) << what;
        EXPECT_FALSE(read.whole) << what;
        ExpectState(*work, s.states[0], s.settings[0]);
    };
    // The base has frames 0 to 2, so a run of one from 3 fails as 3 + 1 > 3.
    refused("a frame past the end",
            [](JournalRecord& r) { r.frames[0] = {}, r.frames[0].same = 3; });
    refused("a layer of another size", [](JournalRecord& r) {
        r.frames[0].frame.layers[0]->pixels = nullptr;
        r.frames[0].from[0] = {1, 0};  // 5 x 3, not 8 x 8
    });
    // Frame 0 of the base holds slot 0 alone, so there is no layer in slot 5 to keep.
    refused("a slot that holds nothing", [](JournalRecord& r) {
        r.frames[0].frame.layers[0]->pixels = nullptr;
        r.frames[0].from[0] = {0, 5};
    });
}

}  // namespace
}  // namespace bw
