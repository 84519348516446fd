#pragma once

// For tests: a FIFO put where a file is expected, and a watchdog that notices a reader waiting
// on it. Should code under test open the FIFO for reading and wait for a writer, the watchdog
// opens it for writing after a grace time (which lets the reader go on) and records that it had
// to, so the test fails instead of hanging.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <utility>

namespace bw::testing {

class WatchedFifo {
public:
    explicit WatchedFifo(std::string path) : path_(std::move(path)) {
        ::unlink(path_.c_str());
        made_ = ::mkfifo(path_.c_str(), 0600) == 0;
    }
    ~WatchedFifo() { ::unlink(path_.c_str()); }
    WatchedFifo(const WatchedFifo&) = delete;
    WatchedFifo& operator=(const WatchedFifo&) = delete;

    bool made() const { return made_; }

    // Runs `work`; true when nothing waited on the FIFO for longer than the grace time.
    template <typename Work>
    bool RunsWithoutWaiting(Work&& work, std::chrono::seconds grace = std::chrono::seconds(10)) {
        bool done = false;
        bool rescued = false;
        std::mutex m;
        std::condition_variable cv;
        std::thread watchdog([&] {
            std::unique_lock<std::mutex> lock(m);
            if (cv.wait_for(lock, grace, [&] { return done; })) return;
            // A writer's non-blocking open succeeds only while a reader holds the FIFO open.
            while (!done) {
                int fd = ::open(path_.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
                if (fd >= 0) {
                    rescued = true;
                    ::close(fd);
                }
                cv.wait_for(lock, std::chrono::milliseconds(50), [&] { return done; });
            }
        });
        work();
        {
            std::lock_guard<std::mutex> lock(m);
            done = true;
        }
        cv.notify_all();
        watchdog.join();
        return !rescued;
    }

private:
    std::string path_;
    bool made_ = false;
};

}  // namespace bw::testing
