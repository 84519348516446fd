/*
 * Turns a job into bytes and hands them to the file system, as a whole work file or as a journal
 * record. Submit puts the job in a one-place slot; Loop takes it out on its own thread, runs it
 * with the lock released and stores an outcome for TakeOutcomes to collect. The mutex guards the
 * slot, the flags and the outcomes. Run uses no writer state, so it serves the thread and a direct
 * caller alike.
 */
#include "storage/work_writer.h"

#include "storage/work_journal.h"

#include "platform/thread_priority.h"

#include <system_error>
#include <utility>

namespace bw {

WorkWriter::WorkWriter(bool background) : background_(background) {
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
    background_ = false;  // a browser build without threads writes between frames
#endif
}

WorkWriter::~WorkWriter() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stop_ = true;
    }
    wake_.notify_all();
    // The thread finishes the job that waits before it ends: it is the newest work.
    if (thread_.joinable()) thread_.join();
}

PackedPixels PicturePixels::Packed() const {
    // Callers on several threads may share one picture: the first packs while the others wait
    // here, then all return the same packing.
    std::call_once(once_, [this] {
        if (!packed_) packed_ = PackPixels(raw_.data(), raw_.size() / 4);
        // Swapping with an empty temporary releases the raw buffer's memory, which clear() would
        // keep.
        Bytes().swap(raw_);
    });
    return packed_;
}

namespace {

PackedFrame Pack(const WorkWriter::Frame& f) {
    PackedFrame packed;
    packed.size = f.size;
    packed.blank = f.blank;
    packed.duration = f.duration;
    // Slots keep their index, and a layer without pixels stays present with a null packing, which
    // differs from an empty slot.
    for (size_t k = 0; k < f.layers.size(); ++k)
        if (f.layers[k])
            packed.layers[k] =
                PackedLayer{f.layers[k]->visible,
                            f.layers[k]->pixels ? f.layers[k]->pixels->Packed() : nullptr};
    return packed;
}

WorkWriter::Outcome RunJournal(const WorkWriter::Job& job) {
    WorkWriter::Outcome out;
    out.ticket = job.ticket;
    out.journal = true;
    JournalRecord record;
    record.settings = job.settings;
    // The cast goes by number, so both Copy enums must keep matching values.
    record.copy = static_cast<JournalRecord::Copy>(job.copyKind);
    if (job.copyKind == WorkWriter::Job::Copy::kNew && job.copy) {
        record.copySize = job.copySize;
        record.copyPixels = job.copy->Packed();
    }
    record.frames.reserve(job.frames.size());
    for (const WorkWriter::Frame& f : job.frames) {
        JournalFrame jf;
        jf.same = f.same;
        // With `same` at 3, the record refers to earlier frame 3 and packs nothing.
        if (f.same < 0) {
            jf.frame = Pack(f);
            for (size_t k = 0; k < f.layers.size(); ++k)
                if (f.layers[k]) jf.from[k] = {f.layers[k]->fromFrame, f.layers[k]->fromSlot};
        }
        record.frames.push_back(std::move(jf));
    }
    Result<Bytes> bytes = EncodeJournalRecord(record);
    if (!bytes) {
        // Failing here leaves the journal on disk untouched.
        out.saved = bytes.error();
        return out;
    }
    out.bytes = bytes->size();
    if (job.newJournal) {
        // Header and first record go out in a single write, and the reported length covers both.
        Bytes whole = JournalHeader(job.workFileCrc);
        whole.insert(whole.end(), bytes->begin(), bytes->end());
        out.bytes = whole.size();
        out.saved = job.files->WriteFile(job.journalPath, whole);
    } else {
        out.saved = job.files->AppendFile(job.journalPath, *bytes);
    }
    return out;
}

}  // namespace

WorkWriter::Outcome WorkWriter::Run(const Job& job) {
    Outcome out;
    out.ticket = job.ticket;
    if (!job.files) {
        out.saved = Error{"cannot write " + job.path + ": no file system"};
        return out;
    }
    // What one write changes (the new file, the backup it keeps, the journal it ends) reaches
    // lasting storage together, or none of it does.
    SaveScope save(*job.files);
    if (job.journal) return RunJournal(job);
    PackedWork work;
    work.settings = job.settings;
    work.frames.reserve(job.frames.size());
    for (const Frame& f : job.frames)
        work.frames.push_back(Pack(f));
    if (job.copy) {
        work.copySize = job.copySize;
        work.copy = job.copy->Packed();
    }
    Result<Bytes> bytes = EncodeWork(work);
    if (!bytes) {
        out.saved = bytes.error();
        return out;
    }
    out.bytes = bytes->size();
    out.workFileCrc = WorkFileCrc(*bytes);
    if (job.keepOldAs.empty()) {
        out.saved = job.files->WriteFile(job.path, *bytes);
    } else {
        FileSystem::Replaced replaced =
            job.files->ReplaceFile(job.path, *bytes, job.keepOldAs, job.oldIsDamaged);
        // The two statuses stay apart, so a failed backup does not read as a failed save.
        out.saved = std::move(replaced.written);
        out.backup = std::move(replaced.keptOld);
    }
    // A journal of the file replaced belongs to it alone; one left by a failed delete names
    // the old file and is not read.
    if (out.saved && !job.journalPath.empty() && job.files->FileExists(job.journalPath))
        (void)job.files->DeleteFile(job.journalPath);
    return out;
}

void WorkWriter::Submit(Job job) {
    if (!background_) {
        // No lock is needed: without background writing, this writer has no thread.
        outcomes_.push_back(Run(job));
        return;
    }
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // A replaced job gets no outcome: with ticket 1 running and 2 waiting, submitting 3 yields
        // outcomes for 1 and 3.
        pending_ = std::move(job);
        if (!thread_.joinable()) {
            try {
                thread_ = std::thread([this] { Loop(); });
            } catch (const std::system_error&) {
                // No thread to be had: write here and now from this job on.
                background_ = false;
                Job now = std::move(*pending_);
                pending_.reset();
                outcomes_.push_back(Run(now));
                return;
            }
        }
    }
    wake_.notify_one();
}

void WorkWriter::Wait() {
    std::unique_lock<std::mutex> lock(mutex_);
    // Both tests matter, since a job being written has already left the slot.
    idle_.wait(lock, [this] { return !pending_ && !running_; });
}

std::vector<WorkWriter::Outcome> WorkWriter::TakeOutcomes() {
    std::lock_guard<std::mutex> lock(mutex_);
    return std::exchange(outcomes_, {});
}

void WorkWriter::Loop() {
    RunThisThreadInTheBackground();
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return pending_ || stop_; });
        if (!pending_) return;  // stopping, nothing left
        Job job = std::move(*pending_);
        pending_.reset();
        // Set under the same lock that empties the slot, so Wait cannot see the writer as idle in
        // between.
        running_ = true;
        lock.unlock();
        Outcome out = Run(job);
        lock.lock();
        running_ = false;
        // Stored before the lock is released, so a caller returning from Wait finds it.
        outcomes_.push_back(std::move(out));
        idle_.notify_all();
    }
}

}  // namespace bw
