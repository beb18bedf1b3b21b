// The shell's task queue apart from any event loop: the loop is woken once per
// batch, runs tasks in order, and a closed queue drops what it holds.
#include <atomic>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "webview/task_queue.hpp"

namespace pellora::webview {
namespace {

using Posted = TaskQueue::Posted;

TEST(TaskQueue, WakesOncePerBatchAndRunsInOrder) {
    TaskQueue queue;
    std::string ran;
    EXPECT_EQ(queue.post([&] { ran += 'a'; }), Posted::needs_wake);
    EXPECT_EQ(queue.post([&] { ran += 'b'; }), Posted::queued);
    EXPECT_EQ(ran, "");
    queue.run_pending();
    EXPECT_EQ(ran, "ab");
    // A task posted by a running task waits for the next batch, with a new wake-up.
    Posted inner = Posted::dropped;
    EXPECT_EQ(queue.post([&] {
        inner = queue.post([&] { ran += 'd'; });
        ran += 'c';
    }),
              Posted::needs_wake);
    queue.run_pending();
    EXPECT_EQ(ran, "abc");
    EXPECT_EQ(inner, Posted::needs_wake);
    queue.run_pending();
    EXPECT_EQ(ran, "abcd");
}

// A loop whose wake-up was refused (a full Win32 message queue) is woken by the
// next post, and runs both tasks then.
TEST(TaskQueue, AFailedWakeIsAskedForAgainByTheNextPost) {
    TaskQueue queue;
    std::string ran;
    ASSERT_EQ(queue.post([&] { ran += 'a'; }), Posted::needs_wake);
    queue.wake_failed();
    EXPECT_EQ(queue.post([&] { ran += 'b'; }), Posted::needs_wake);
    EXPECT_EQ(queue.post([&] { ran += 'c'; }), Posted::queued);
    queue.run_pending();
    EXPECT_EQ(ran, "abc");
}

TEST(TaskQueue, ClosedQueueDropsHeldAndNewTasks) {
    TaskQueue queue;
    auto promise = std::make_shared<std::promise<int>>();
    auto answer = promise->get_future();
    queue.post([promise] { promise->set_value(1); });
    queue.close();
    // The dropped task took the promise's last owner with it.
    promise.reset();
    EXPECT_THROW(answer.get(), std::future_error);
    bool ran = false;
    EXPECT_EQ(queue.post([&] { ran = true; }), Posted::dropped);
    queue.run_pending();
    EXPECT_FALSE(ran);
}

TEST(TaskQueue, TasksFromManyThreadsAllRunOnce) {
    TaskQueue queue;
    std::atomic<int> wakes = 0;
    std::vector<int> seen;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < 250; ++i)
                if (queue.post([&seen, t, i] { seen.push_back(t * 1000 + i); }) ==
                    Posted::needs_wake)
                    ++wakes;
        });
    for (auto& thread : threads) thread.join();
    queue.run_pending();
    ASSERT_EQ(seen.size(), 1000u);
    EXPECT_EQ(wakes, 1);  // nothing ran in between, so one batch
    // Each thread's tasks keep their order.
    for (int t = 0; t < 4; ++t) {
        int last = -1;
        for (int value : seen)
            if (value / 1000 == t) {
                EXPECT_GT(value % 1000, last);
                last = value % 1000;
            }
    }
}

}  // namespace
}  // namespace pellora::webview
