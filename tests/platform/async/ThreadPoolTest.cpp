/*
 * Sends jobs to the shared thread pool and checks where and when their results appear. Jobs run on
 * a pool thread, while a result callback waits for the main thread's next frame, so the tests call
 * WaitIdle() first and then run a frame.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <stdexcept>
#include <thread>

#include "platform/async/ThreadPool.h"
#include "platform/engine/FrameLoop.h"
#include "platform/engine/Log.h"
#include "tests/support/FrameDriver.h"

namespace {

using platform::async::ThreadPool;
using platform::engine::LogLevel;

class ThreadPoolTest : public testsupport::FrameTest {};

TEST_F(ThreadPoolTest, RunHandsTheResultBackOnTheMainThreadInTheNextFrame) {
    std::thread::id worker;
    std::thread::id done;
    ThreadPool::Get().Run([&] { worker = std::this_thread::get_id(); },
                          [&] { done = std::this_thread::get_id(); });
    // Must come before `worker` is read, since a pool thread writes that variable without a lock.
    ThreadPool::Get().WaitIdle();
    EXPECT_NE(worker, std::this_thread::get_id());
    // The callback is not part of what WaitIdle() waits for: `done` keeps the default id, which
    // names no thread, until a frame runs.
    EXPECT_EQ(done, std::thread::id());
    Frames(1);
    EXPECT_EQ(done, std::this_thread::get_id());
}

TEST_F(ThreadPoolTest, AFailingJobIsLoggedAndTheResultStillArrives) {
    bool done = false;
    // The exception has to be caught inside the pool, as one that leaves a thread's function ends
    // the process.
    ThreadPool::Get().Run([] { throw std::runtime_error("encoder crashed"); }, [&] { done = true; });
    ThreadPool::Get().WaitIdle();
    Frames(1);
    EXPECT_TRUE(done);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "encoder crashed"));
}

TEST_F(ThreadPoolTest, WaitIdleReturnsOnceEveryJobHasReleasedItsCaptures) {
    auto shared = std::make_shared<int>(0);
    std::atomic<int> ran{0};
    for (int i = 0; i < 16; ++i) {
        ThreadPool::Get().Submit([shared, &ran] { ran.fetch_add(1); });
    }
    ThreadPool::Get().WaitIdle();
    EXPECT_EQ(ran.load(), 16);
    EXPECT_EQ(shared.use_count(), 1);  // no job still holds (or is still dropping) a copy
}

}  // namespace
