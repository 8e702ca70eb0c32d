/*
 * Runs submitted tasks on a few worker threads that are started as work arrives. submit() queues a
 * task and records its state, a worker in work() takes it from the front, runs it unlocked and
 * marks it done, and wait() blocks until then and drops the record. One mutex guards the queue,
 * the states and the counters. A finished task's record stays until someone waits for its id.
 */
#include "engine/core/task_pool.h"

#include <algorithm>
#include <cstdio>
#include <system_error>

namespace zarvo {

TaskPool::TaskPool(int threads, Spawn spawn)
    : max_threads_(std::clamp(threads, 1, MAX_THREADS)), spawn_(std::move(spawn)) {
    if (!spawn_) spawn_ = [](std::function<void()> body) { return std::thread(std::move(body)); };
}

TaskPool::~TaskPool() {
    std::vector<std::thread> workers;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        closing_ = true;
        // Dropped tasks lose their record, so a wait() on one of them wakes and returns instead of
        // blocking for good.
        for (const Task& t : queue_) states_.erase(t.id);
        queue_.clear();
        // The threads are joined after the lock is released, because a worker needs this mutex to
        // record its result and leave.
        workers.swap(workers_);
    }
    wake_.notify_all();
    done_.notify_all();
    for (std::thread& t : workers) {
        if (t.joinable()) t.join();
    }
}

TaskPool::TaskId TaskPool::submit(std::function<void()> task, std::string description, bool high_priority) {
    if (!task) return INVALID;
    std::unique_lock<std::mutex> lock(mutex_);
    if (closing_) return INVALID;
    // A worker for this task when none is free and the pool may still grow.
    const int queued_after = int(queue_.size()) + 1;
    // Tasks already queued have a claim on the idle workers. With one worker idle and one task
    // queued, 1 < 2 starts a second worker if the limit allows it. The new thread blocks on the
    // mutex until this task is in the queue.
    if (idle_ < queued_after && int(workers_.size()) < max_threads_) {
        try {
            workers_.push_back(spawn_([this] { work(); }));
        } catch (const std::system_error& e) {
            if (workers_.empty()) {
                std::fprintf(stderr, "task pool: no worker for \"%s\": %s\n", description.c_str(), e.what());
                return INVALID;
            }
            // The workers already running take the task in their turn.
        }
    }
    const TaskId id = next_id_++;
    Task t{id, std::move(task), std::move(description)};
    if (high_priority) {
        queue_.push_front(std::move(t));
    } else {
        queue_.push_back(std::move(t));
    }
    states_.emplace(id, State::QUEUED);
    lock.unlock();
    wake_.notify_one();
    return id;
}

bool TaskPool::is_completed(TaskId id) const {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = states_.find(id);
    return it != states_.end() && it->second == State::DONE;
}

void TaskPool::wait(TaskId id) {
    std::unique_lock<std::mutex> lock(mutex_);
    auto it = states_.find(id);
    if (it == states_.end()) return;
    // The id is looked up again at each wake, since other threads may change the map while this
    // one sleeps.
    done_.wait(lock, [&] {
        auto at = states_.find(id);
        return at == states_.end() || at->second == State::DONE;  // done, or dropped by closing
    });
    states_.erase(id);
}

size_t TaskPool::pending() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return states_.size();
}

int TaskPool::threads_started() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return int(workers_.size());
}

void TaskPool::work() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        ++idle_;
        wake_.wait(lock, [this] { return closing_ || !queue_.empty(); });
        --idle_;
        // Closing is checked before the queue, so a worker takes no further task once the pool
        // shuts down.
        if (closing_) return;
        Task task = std::move(queue_.front());
        queue_.pop_front();
        states_[task.id] = State::RUNNING;
        lock.unlock();
        try {
            task.run();
        } catch (const std::exception& e) {
            std::fprintf(stderr, "task \"%s\" failed: %s\n", task.description.c_str(), e.what());
        } catch (...) {
            std::fprintf(stderr, "task \"%s\" failed\n", task.description.c_str());
        }
        task.run = nullptr;  // what the task held goes before it reports completion
        lock.lock();
        auto it = states_.find(task.id);
        if (it != states_.end()) it->second = State::DONE;
        done_.notify_all();
    }
}

}  // namespace zarvo
