/*
 * Checks what becomes of suspended coroutines and thread pool work when the frame loop is reset.
 * Small coroutines suspend on different kinds of wait, each holding a probe that reports its
 * destruction and most setting a flag if they resume. After a reset the frames must be gone, and
 * neither a late outcome, further frames nor finished work may resume them.
 */
#include <gtest/gtest.h>

#include <future>
#include <memory>

#include "platform/async/Routine.h"
#include "platform/async/RunOnThreadPool.h"
#include "platform/async/Task.h"
#include "platform/async/TaskCompletionSource.h"
#include "platform/async/ThreadPool.h"
#include "platform/async/Waits.h"
#include "platform/async/WhenAll.h"
#include "platform/engine/FrameLoop.h"
#include "platform/engine/Object.h"
#include "tests/support/FrameDriver.h"

namespace {

using namespace platform::async;
using platform::engine::FrameLoop;
using platform::engine::Object;

// Lives inside a coroutine frame and reports its destruction through the pointer, so the flag must
// outlive the frame. Copying is deleted because a destroyed copy would set the flag too early.
struct Probe {
    explicit Probe(bool* destroyed) : destroyed(destroyed) {}
    Probe(const Probe&) = delete;
    Probe& operator=(const Probe&) = delete;
    ~Probe() { *destroyed = true; }
    bool* destroyed;
};

Task<void> WaitOn(Task<void> task, bool* destroyed, bool* resumed) {
    Probe probe(destroyed);
    co_await task;
    *resumed = true;
}

Task<void> WaitDelay(bool* destroyed, bool* resumed) {
    Probe probe(destroyed);
    co_await Delay(5);
    *resumed = true;
}

// Holds the only source of the task it waits for: nothing outside can ever end it.
Task<void> WaitOnItself(bool* destroyed) {
    Probe probe(destroyed);
    // The source is a local of the frame that waits on it, so its destructor runs only when the
    // frame is destroyed. Without a reset the two would keep each other alive.
    TaskCompletionSource<void> source;
    co_await source.Task();
}

Routine RoutineWaiting(bool* destroyed, bool* resumed) {
    Probe probe(destroyed);
    co_await EndOfFrame();
    co_await Delay(5);
    *resumed = true;
}

Task<int> Worker(std::shared_future<void> release) {
    // The future is captured by value because the work may still be running on a worker after this
    // coroutine's frame has been destroyed.
    auto work = [release] {
        release.wait();
        return 1;
    };
    co_return co_await RunOnThreadPool(work);
}

class LifetimeTest : public testsupport::FrameTest {};

TEST_F(LifetimeTest, AResetDestroysEverySuspendedFrame) {
    Object host("Host");
    TaskCompletionSource<void> held;
    bool destroyed[5] = {};
    bool resumed[5] = {};
    Task<void> onSource = WaitOn(held.Task(), &destroyed[0], &resumed[0]);
    Task<void> onDelay = WaitDelay(&destroyed[1], &resumed[1]);
    Task<void> onItself = WaitOnItself(&destroyed[2]);
    StartRoutine(host, RoutineWaiting(&destroyed[3], &resumed[3]));
    // Waits through a combinator on two tasks that are suspended themselves, so the reset must
    // also reach a frame that hangs on others.
    Task<void> onAll = WaitOn(WhenAll(onDelay, onItself), &destroyed[4], &resumed[4]);
    Frames(1);

    FrameLoop::Get().Reset();
    for (bool d : destroyed) EXPECT_TRUE(d);
    held.SetResult();  // nobody is waiting any more
    // The delay of five seconds takes 300 frames at 1/60 s, so any timer left over would have
    // fired by now.
    Frames(400);
    for (bool r : resumed) EXPECT_FALSE(r);
    EXPECT_FALSE(onDelay.IsCompleted());
}

TEST_F(LifetimeTest, WaitsWorkAgainAfterAReset) {
    bool destroyed = false;
    bool resumed = false;
    Task<void> before = WaitDelay(&destroyed, &resumed);
    FrameLoop::Get().Reset();
    Task<void> after = Delay(1.0 / 60);
    Frames(1);
    EXPECT_TRUE(after.IsCompletedSuccessfully());
    EXPECT_FALSE(resumed);
}

TEST_F(LifetimeTest, WorkFinishingAfterAResetDeliversNothing) {
    std::promise<void> gate;
    Task<int> task = Worker(gate.get_future().share());
    // The worker is held at the gate until after the reset, so the result surely arrives late.
    // WaitIdle() then makes sure it has been produced before the frame that could deliver it.
    FrameLoop::Get().Reset();
    gate.set_value();
    ThreadPool::Get().WaitIdle();
    Frames(1);
    EXPECT_FALSE(task.IsCompleted());
}

}  // namespace
