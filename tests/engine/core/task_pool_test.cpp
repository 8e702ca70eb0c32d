/*
 * Runs the task pool through its public calls: the limit on running tasks, throwing tasks, refused
 * workers, destruction and priority. Tasks and test bodies share atomics captured by reference,
 * and tasks are held at a release flag or watched with a deadline, so that most steps wait for a
 * state instead of guessing at timing. Two tests give the pool their own spawn function, which
 * throws to stand for a thread that can't start.
 */
#include "engine/core/task_pool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <system_error>
#include <thread>
#include <vector>

using namespace zarvo;
using namespace std::chrono_literals;

namespace {
// Spins until `done` holds, a millisecond at a time, for at most five seconds.
template <class F>
bool eventually(F done) {
    for (int i = 0; i < 5000; ++i) {
        if (done()) return true;
        std::this_thread::sleep_for(1ms);
    }
    return done();
}
}  // namespace

TEST(TaskPool, RunsAtMostTwoTasksAtOnceAndJoinsEach) {
    TaskPool pool;
    std::atomic<int> running{0}, most{0}, finished{0};
    std::atomic<bool> release{false};
    std::vector<TaskPool::TaskId> ids;
    for (int i = 0; i < 6; ++i) {
        ids.push_back(pool.submit(
            [&] {
                const int now = ++running;
                int seen = most.load();
                // Raises the recorded peak without a lock. A failed exchange reloads `seen`, so
                // with now = 2 and seen = 0, a task that stored 1 in between makes this retry
                // against 1 and store 2; a peak already at 2 ends the loop.
                while (now > seen && !most.compare_exchange_weak(seen, now)) {
                }
                while (!release) std::this_thread::sleep_for(1ms);
                --running;
                ++finished;
            },
            "test task"));
        ASSERT_NE(ids.back(), TaskPool::INVALID);
    }
    ASSERT_TRUE(eventually([&] { return running == 2; }));
    std::this_thread::sleep_for(20ms);  // a third would have started by now
    EXPECT_EQ(running.load(), 2);
    EXPECT_FALSE(pool.is_completed(ids[0]));
    EXPECT_LE(pool.threads_started(), 2);
    release = true;
    for (TaskPool::TaskId id : ids) {
        // Asked before wait(), because wait() makes the pool forget the id and is_completed() is
        // false from then on.
        ASSERT_TRUE(eventually([&] { return pool.is_completed(id); }));
        pool.wait(id);
        EXPECT_FALSE(pool.is_completed(id));  // joined: forgotten
    }
    EXPECT_EQ(finished.load(), 6);
    EXPECT_EQ(most.load(), 2);
    EXPECT_EQ(pool.pending(), 0u);
    pool.wait(12345);  // an unknown id returns at once
}

TEST(TaskPool, ATaskThatThrowsStillCompletes) {
    TaskPool pool(1);
    // An exception that left a thread's function would end the process, so reaching the second
    // submit already shows that the pool caught it.
    const TaskPool::TaskId id = pool.submit([] { throw std::runtime_error("broken clip"); }, "throws");
    ASSERT_NE(id, TaskPool::INVALID);
    pool.wait(id);
    std::atomic<bool> ran{false};
    pool.wait(pool.submit([&] { ran = true; }, "after"));
    EXPECT_TRUE(ran);
}

TEST(TaskPool, RefusedWhenNoWorkerCanStartAndNothingIsKept) {
    int attempts = 0;
    TaskPool pool(2, [&](std::function<void()>) -> std::thread {
        ++attempts;
        throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
    });
    bool ran = false;
    EXPECT_EQ(pool.submit([&] { ran = true; }, "refused"), TaskPool::INVALID);
    EXPECT_EQ(pool.submit({}, "empty"), TaskPool::INVALID);
    EXPECT_EQ(pool.pending(), 0u);
    EXPECT_EQ(pool.threads_started(), 0);
    // Counts both submits: the refused task cost one spawn attempt, and the empty one must not add
    // another.
    EXPECT_EQ(attempts, 1);
    EXPECT_FALSE(ran);
}

TEST(TaskPool, OneWorkerFailingToStartLeavesTheOtherToRunEverything) {
    int spawned = 0;
    TaskPool pool(2, [&](std::function<void()> body) -> std::thread {
        // The first call gets a real thread and later ones throw, so all three tasks fall to a
        // single worker.
        if (spawned++ > 0) throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
        return std::thread(std::move(body));
    });
    std::atomic<int> ran{0};
    std::vector<TaskPool::TaskId> ids;
    for (int i = 0; i < 3; ++i) ids.push_back(pool.submit([&] { ++ran; }, "one worker"));
    for (TaskPool::TaskId id : ids) {
        ASSERT_NE(id, TaskPool::INVALID);
        pool.wait(id);
    }
    EXPECT_EQ(ran.load(), 3);
    EXPECT_EQ(pool.threads_started(), 1);
}

TEST(TaskPool, DestructionWaitsForRunningTasksAndDropsQueuedOnes) {
    std::atomic<int> finished{0}, started{0};
    {
        TaskPool pool;
        for (int i = 0; i < 4; ++i) {
            pool.submit(
                [&] {
                    ++started;
                    std::this_thread::sleep_for(30ms);
                    ++finished;
                },
                "slow");
        }
        // Both tasks must be running before the scope closes; the destructor drops queued tasks,
        // so leaving earlier could give counts below 2.
        ASSERT_TRUE(eventually([&] { return started == 2; }));
    }
    EXPECT_EQ(finished.load(), 2);  // both running tasks ended before the pool went
    EXPECT_EQ(started.load(), 2);   // the queued two never ran
}

TEST(TaskPool, HighPriorityGoesAheadOfQueuedTasks) {
    TaskPool pool(1);
    std::atomic<bool> release{false};
    std::vector<int> order;  // written by the one worker only, read after joins
    const auto first = pool.submit([&] { while (!release) std::this_thread::sleep_for(1ms); }, "blocker");
    const auto a = pool.submit([&] { order.push_back(1); }, "ordinary");
    const auto b = pool.submit([&] { order.push_back(2); }, "urgent", true);
    // Set only once both tasks are queued, so the ordinary one can't run before the urgent one is
    // there to overtake it.
    release = true;
    for (auto id : {first, a, b}) pool.wait(id);
    EXPECT_EQ(order, (std::vector<int>{2, 1}));
}
