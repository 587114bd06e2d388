/*
 * Checks that work runs on a pool thread while its outcome comes back through the main loop. A
 * test must first wait for the pool to go idle and then drive a frame, because finished work alone
 * does not complete the task.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <thread>

#include "platform/async/CancellationTokenSource.h"
#include "platform/async/RunOnThreadPool.h"
#include "platform/async/Task.h"
#include "platform/async/ThreadPool.h"
#include "tests/support/FrameDriver.h"

namespace {

using namespace platform::async;

// Filled from two threads, the worker id by the work and the rest by the coroutine after it
// resumes, so it must outlive both.
struct Where {
    std::thread::id worker;
    std::thread::id resumed;
    int value = 0;
};

Task<void> Encode(Where* where) {
    where->value = co_await RunOnThreadPool([where] {
        where->worker = std::this_thread::get_id();
        return 6 * 7;
    });
    where->resumed = std::this_thread::get_id();
}

class RunOnThreadPoolTest : public testsupport::FrameTest {};

TEST_F(RunOnThreadPoolTest, WorkRunsOnAWorkerAndTheAwaiterGoesOnOnTheMainLoop) {
    Where where;
    Task<void> task = Encode(&where);
    // Once the pool is idle the work has written its thread id, which can then be read here.
    ThreadPool::Get().WaitIdle();
    EXPECT_NE(where.worker, std::this_thread::get_id());
    EXPECT_FALSE(task.IsCompleted());  // not before the main loop runs a frame
    Frames(1);
    ASSERT_TRUE(task.IsCompletedSuccessfully());
    EXPECT_EQ(where.value, 42);
    EXPECT_EQ(where.resumed, std::this_thread::get_id());
}

TEST_F(RunOnThreadPoolTest, ErrorsAndCancellationReachTheTask) {
    Task<int> failing = RunOnThreadPool([]() -> int { throw std::runtime_error("disk full"); });
    CancellationTokenSource source;
    Task<void> canceled = RunOnThreadPool([] {}, source.Token());
    // The empty work may or may not have run by now, but the task must end as canceled either way,
    // since its outcome is not yet delivered.
    source.Cancel();
    ThreadPool::Get().WaitIdle();
    Frames(1);
    EXPECT_TRUE(failing.IsFaulted());
    EXPECT_THROW(failing.Result(), std::runtime_error);
    EXPECT_TRUE(canceled.IsCanceled());
    // With a token that is already cancelled the task is canceled on return, without a frame.
    EXPECT_TRUE(RunOnThreadPool([] { return 1; }, source.Token()).IsCanceled());
    EXPECT_TRUE(log.Entries().empty());  // handed over, not logged
}

}  // namespace
