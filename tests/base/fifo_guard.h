#pragma once
// A FIFO where a file of the game should be, as an unlucky or hostile user may leave one.
// A program that opens it the plain way waits for its other end for good; should the code
// under test ever do that, the guard opens the other end after a few seconds, which sets it
// free, and says so: the test then fails instead of hanging.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <thread>

namespace zarvo {

class FifoGuard {
  public:
    // With `reader`, the FIFO is held open for reading, as by a program reading from it.
    explicit FifoGuard(std::filesystem::path path, bool reader = false,
                       std::chrono::milliseconds patience = std::chrono::seconds(5))
        : path_(std::move(path)), wants_reader_(reader) {
        // Set free, a blocked writer meets a FIFO with no reader: EPIPE, not the signal.
        ::signal(SIGPIPE, SIG_IGN);
        made_ = ::mkfifo(path_.c_str(), 0644) == 0;
        if (made_ && reader) reader_ = ::open(path_.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        watchdog_ = std::thread([this, patience] {
            std::unique_lock<std::mutex> lock(mutex_);
            if (done_cv_.wait_for(lock, patience, [this] { return done_; })) return;
            // Opening both ends at once never waits, and wakes whoever waits on either; again
            // and again, for code that opens it once more after each failure.
            do {
                released_ = true;
                const int fd = ::open(path_.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
                if (fd >= 0) ::close(fd);
            } while (!done_cv_.wait_for(lock, std::chrono::milliseconds(100), [this] { return done_; }));
        });
    }
    ~FifoGuard() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            done_ = true;
        }
        done_cv_.notify_all();
        watchdog_.join();
        if (reader_ >= 0) ::close(reader_);
    }
    FifoGuard(const FifoGuard&) = delete;
    FifoGuard& operator=(const FifoGuard&) = delete;

    bool made() const { return made_ && (!wants_reader_ || reader_ >= 0); }
    // Whether the guard had to set a blocked open free.
    bool released() const { return released_; }
    // Whether the path still holds the FIFO.
    bool still_there() const {
        struct stat st;
        return ::lstat(path_.c_str(), &st) == 0 && S_ISFIFO(st.st_mode);
    }
    // Bytes a writer put into the FIFO for its reader (0 without a reader).
    size_t bytes_waiting() const {
        if (reader_ < 0) return 0;
        char buffer[4096];
        size_t n = 0;
        for (ssize_t r; (r = ::read(reader_, buffer, sizeof buffer)) > 0;) n += size_t(r);
        return n;
    }

  private:
    std::filesystem::path path_;
    bool made_ = false;
    bool wants_reader_ = false;
    int reader_ = -1;
    std::atomic<bool> released_{false};
    std::mutex mutex_;
    std::condition_variable done_cv_;
    bool done_ = false;
    std::thread watchdog_;
};

}  // namespace zarvo
