// The worker pool: every task runs once on each worker, the calling thread being worker 0, and one
// task is done everywhere before the next begins.
#include <atomic>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "WorkerPool.h"

namespace {

TEST(WorkerPool, RunsEachTaskOnceOnEveryWorker) {
    for (const std::size_t threads : {std::size_t{0}, std::size_t{1}, std::size_t{5}}) {
        WorkerPool pool(threads);
        ASSERT_EQ(pool.threads(), threads);
        std::vector<std::atomic<int>> calls(threads + 1);
        const std::thread::id caller = std::this_thread::get_id();
        for (int round = 1; round <= 3; ++round) {
            pool.run([&](std::size_t worker) {
                EXPECT_EQ(worker == 0, std::this_thread::get_id() == caller);
                EXPECT_EQ(++calls[worker], round) << "worker " << worker;
            });
            for (std::size_t worker = 0; worker <= threads; ++worker)
                EXPECT_EQ(calls[worker], round) << "worker " << worker << " round " << round;
        }
    }
}

} // namespace
