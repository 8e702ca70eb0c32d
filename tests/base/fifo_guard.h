#pragma once
// A FIFO where a file of the game should be, as an unlucky or hostile user may leave one.
// A program that opens it the plain way waits for its other end for good. The guard looks
// for such a wait a few times a second (someone holding the FIFO open while it has no other
// end) and, finding one, opens the other end, which sets the waiter free, and says so: the
// test then fails at once instead of hanging. A slow machine alone never sets it off.
#include <errno.h>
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
    // With `reader`, the FIFO is held open for reading, as by a program reading from it;
    // nothing can wait on it then, and the guard only keeps it.
    explicit FifoGuard(std::filesystem::path path, bool reader = false)
        : path_(std::move(path)), wants_reader_(reader) {
        // Set free, a waiting writer meets a FIFO with no reader: EPIPE, not the signal.
        ::signal(SIGPIPE, SIG_IGN);
        made_ = ::mkfifo(path_.c_str(), 0644) == 0;
        if (made_ && reader) reader_ = ::open(path_.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (!made_ || reader) return;
        watchdog_ = std::thread([this] {
            std::unique_lock<std::mutex> lock(mutex_);
            while (!done_cv_.wait_for(lock, std::chrono::milliseconds(200), [this] { return done_; })) {
                // Once the code under test has put a file of its own at the name, there is
                // no FIFO left to wait on.
                if (!still_there()) break;
                // A reader waiting for a writer: a write end opens without waiting only then.
                if (const int w = ::open(path_.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC); w >= 0) {
                    if (is_fifo(w)) released_ = true;
                    ::close(w);
                    continue;
                }
                // A writer waiting for a reader: an empty FIFO reads "would block" only while
                // a write end is open, and "end of file" otherwise.
                if (const int r = ::open(path_.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC); r >= 0) {
                    char c;
                    if (is_fifo(r) && ::read(r, &c, 1) < 0 && errno == EAGAIN) released_ = true;
                    ::close(r);
                }
            }
        });
    }
    ~FifoGuard() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            done_ = true;
        }
        done_cv_.notify_all();
        if (watchdog_.joinable()) watchdog_.join();
        if (reader_ >= 0) ::close(reader_);
    }
    FifoGuard(const FifoGuard&) = delete;
    FifoGuard& operator=(const FifoGuard&) = delete;

    bool made() const { return made_ && (!wants_reader_ || reader_ >= 0); }
    // Whether the guard found someone waiting on the FIFO (and set them free).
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
    static bool is_fifo(int fd) {
        struct stat st;
        return ::fstat(fd, &st) == 0 && S_ISFIFO(st.st_mode);
    }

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
