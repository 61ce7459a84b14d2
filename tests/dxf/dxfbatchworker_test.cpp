// Jobs run on the worker's thread, in order, with a bounded backlog; memory
// running out in a job stops the worker instead of ending the program.

#include "dxfbatchworker.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <new>
#include <thread>
#include <vector>

namespace {

TEST(BatchWorker, RunsJobsInOrderOffTheCallersThreadWithABoundedBacklog)
{
    DxfBatchWorker worker("test worker", 2);
    std::mutex mutex;
    std::condition_variable released;
    bool go = false;
    std::vector<int> order;
    std::atomic<int> posted{0};
    std::thread::id ranOn;

    // The first job holds the thread until released, so the others wait.
    ASSERT_TRUE(worker.post([&]() {
        ranOn = std::this_thread::get_id();
        std::unique_lock<std::mutex> lock(mutex);
        released.wait(lock, [&]() { return go; });
        order.push_back(0);
    }));
    std::thread poster([&]() {
        for (int k = 1; k <= 4; ++k) {
            worker.post([&order, k]() { order.push_back(k); });
            ++posted;
        }
    });
    // Two may wait; the third post waits for room.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (posted < 2 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::yield();
    EXPECT_EQ(posted.load(), 2);
    {
        const std::lock_guard<std::mutex> lock(mutex);
        go = true;
    }
    released.notify_all();
    poster.join();
    EXPECT_TRUE(worker.finish());
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 4}));
    EXPECT_NE(ranOn, std::this_thread::get_id());
}

TEST(BatchWorker, MemoryRunningOutStopsTheWorker)
{
    DxfBatchWorker worker("test worker", 4);
    std::atomic<int> ran{0};
    ASSERT_TRUE(worker.post([&]() { ++ran; }));
    worker.post([]() { throw std::bad_alloc(); });
    EXPECT_FALSE(worker.finish());
    EXPECT_FALSE(worker.post([&]() { ++ran; }));
    EXPECT_EQ(ran.load(), 1);
}

}  // namespace
