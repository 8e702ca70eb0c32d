#pragma once
// The worker task pool: small jobs (a file read and decoded, a clip loaded) run off the
// main thread, at most two at once. The main thread submits a task and gets an id,
// asks whether it has completed, and joins it once it has; a task's results are read
// only after it has completed, so the tasks themselves need no locks of the caller's.
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

namespace zarvo {

class TaskPool {
  public:
    using TaskId = int64_t;
    static constexpr TaskId INVALID = -1;
    static constexpr int MAX_THREADS = 2;
    // Starts one worker thread; throws std::system_error when the system can't (tests
    // give one that always throws).
    using Spawn = std::function<std::thread(std::function<void()>)>;

    // `threads` workers at most (clamped to 1..MAX_THREADS), started on demand.
    explicit TaskPool(int threads = MAX_THREADS, Spawn spawn = {});
    // Waits for the running tasks; tasks still queued are dropped, never run.
    ~TaskPool();
    TaskPool(const TaskPool&) = delete;
    TaskPool& operator=(const TaskPool&) = delete;

    // Queues a task; `description` names it in diagnostics ("Zarvo FC voice"). A
    // high-priority task goes ahead of the ordinary ones still queued. INVALID when
    // the pool is closing or no worker could be started; nothing is kept then.
    TaskId submit(std::function<void()> task, std::string description, bool high_priority = false);
    // True once the task has run to its end (also when it threw); false for an id
    // still queued or running, and for an unknown or joined id.
    bool is_completed(TaskId id) const;
    // Waits for the task to end and forgets it. Returns at once for an unknown id.
    void wait(TaskId id);
    // Tasks submitted and not yet joined.
    size_t pending() const;
    int threads_started() const;

  private:
    struct Task {
        TaskId id;
        std::function<void()> run;
        std::string description;
    };
    enum class State { QUEUED, RUNNING, DONE };
    void work();

    const int max_threads_;
    Spawn spawn_;
    mutable std::mutex mutex_;
    std::condition_variable wake_;  // workers: a task was queued, or the pool closes
    std::condition_variable done_;  // waiters: a task ended
    std::deque<Task> queue_;
    std::unordered_map<TaskId, State> states_;
    std::vector<std::thread> workers_;
    int idle_ = 0;
    TaskId next_id_ = 1;
    bool closing_ = false;
};

}  // namespace zarvo
