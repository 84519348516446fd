#pragma once

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/result.h"
#include "platform/services.h"
#include "storage/work_file.h"

namespace bw {

// Writes work files away from the frame loop, one at a time. A job handed over while another
// waits replaces it: only the newest work needs writing. Without threads (or when told so) each
// job runs at once on the caller's thread.
class WorkWriter {
public:
    struct Job {
        uint64_t ticket = 0;
        PackedWork work;
        std::shared_ptr<FileSystem> files;
        std::string path;
        std::string backupPath;
        // The file at path is a good work file: it becomes the backup before the new one is
        // written. A damaged file is never made the backup, and is replaced only by the new one.
        bool keepBackup = false;
    };
    struct Outcome {
        uint64_t ticket = 0;
        Status saved;
        // Whether the old file became the backup; the new file is written either way.
        Status backup;
    };

    explicit WorkWriter(bool background);
    ~WorkWriter();
    WorkWriter(const WorkWriter&) = delete;
    WorkWriter& operator=(const WorkWriter&) = delete;

    void Submit(Job job);
    // Until no job waits or runs.
    void Wait();
    // The outcomes of the jobs finished since the last call, oldest first.
    std::vector<Outcome> TakeOutcomes();

    // Encodes the work, keeps the old file as the backup where it is good, and writes the new
    // file whole through the file system's replacing write.
    static Outcome Run(const Job& job);

private:
    void Loop();

    bool background_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    std::optional<Job> pending_;
    bool running_ = false;
    bool stop_ = false;
    std::vector<Outcome> outcomes_;
    std::thread thread_;
};

}  // namespace bw
