/*
 * Checks the basic contract of tasks and the sources that settle them. A task coroutine runs at
 * once to its first wait, keeps its value, error or cancellation for any number of awaiters, and
 * runs on even if nobody holds it. An outcome set on the main thread resumes awaiters inline, in
 * the order they began to wait, while one set on another thread waits for the next frame. The
 * helpers write to a trace or set flags, so the tests can tell a resumed coroutine from one that
 * was only destroyed.
 */
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "platform/async/Task.h"
#include "platform/async/TaskCompletionSource.h"
#include "platform/async/Waits.h"
#include "tests/support/FrameDriver.h"

namespace {

using namespace platform::async;
using platform::engine::LogLevel;

using Trace = std::vector<std::string>;

// Sets a flag when the coroutine frame that holds it is destroyed.
struct Probe {
    // Keeps only the pointer, so the flag must outlive the coroutine frame. With copying deleted,
    // one probe means one report.
    explicit Probe(bool* destroyed) : destroyed(destroyed) {}
    Probe(const Probe&) = delete;
    Probe& operator=(const Probe&) = delete;
    ~Probe() { *destroyed = true; }
    bool* destroyed;
};

// The trace entries on both sides of the wait show how far the body has run. An input of 21 gives
// "after 21" and the result 42.
Task<int> DoubleOf(Task<int> input, Trace* trace) {
    trace->push_back("before");
    const int value = co_await input;
    trace->push_back("after " + std::to_string(value));
    co_return value * 2;
}

// Has no wait at all, so the task is already complete when the call returns.
Task<int> Immediate(Trace* trace) {
    trace->push_back("body");
    co_return 7;
}

Task<int> ThrowsBeforeWaiting() {
    throw std::runtime_error("broken before the first wait");
    // Never reached, but its presence makes the function a coroutine. Without it the throw would
    // go straight to the caller and not into the task.
    co_return 0;
}

// Turns the outcome of a task into one line of text. The name is taken by value because the
// coroutine may suspend and outlive the caller's string.
Task<void> Await(Task<int> input, Trace* trace, std::string name) {
    try {
        const int value = co_await input;
        trace->push_back(name + " " + std::to_string(value));
    } catch (const OperationCanceledException&) {
        trace->push_back(name + " canceled");
    } catch (const std::exception& e) {
        trace->push_back(name + " error " + e.what());
    }
}

Task<void> HoldUntil(Task<void> input, bool* destroyed, bool* resumed) {
    Probe probe(destroyed);
    co_await input;
    *resumed = true;
}

Task<void> WaitFrames(int frames, bool* destroyed) {
    Probe probe(destroyed);
    co_await DelayFrames(frames);
}

class TaskTest : public testsupport::FrameTest {};

TEST_F(TaskTest, StartsAtOnceAndRunsUntilItsFirstWait) {
    Trace trace;
    TaskCompletionSource<int> source;
    Task<int> task = DoubleOf(source.Task(), &trace);
    EXPECT_EQ(trace, Trace{"before"});
    EXPECT_FALSE(task.IsCompleted());

    source.SetResult(21);  // the awaiter resumes inline, without a frame
    EXPECT_EQ(trace, (Trace{"before", "after 21"}));
    ASSERT_TRUE(task.IsCompletedSuccessfully());
    EXPECT_EQ(task.Result(), 42);

    Task<int> immediate = Immediate(&trace);
    EXPECT_TRUE(immediate.IsCompletedSuccessfully());
    EXPECT_EQ(immediate.Result(), 7);
}

TEST_F(TaskTest, AnErrorIsKeptInTheTaskNotThrownToTheCaller) {
    Task<int> task = ThrowsBeforeWaiting();
    EXPECT_TRUE(task.IsFaulted());
    EXPECT_FALSE(task.IsCanceled());
    EXPECT_THROW(task.Result(), std::runtime_error);

    Trace trace;
    // The awaited task has already failed, so this one runs to its end inside the call and the
    // trace can be checked without a frame.
    Await(task, &trace, "awaiter").Forget();
    EXPECT_EQ(trace, Trace{"awaiter error broken before the first wait"});
}

TEST_F(TaskTest, AwaitedTwiceBothGetTheValueAndALateAwaiterGoesOnAtOnce) {
    Trace trace;
    TaskCompletionSource<int> source;
    Task<int> shared = source.Task();
    // Both wait on the same task before it is settled, and they must be resumed in this order.
    Task<void> first = Await(shared, &trace, "first");
    Task<void> second = Await(shared, &trace, "second");
    EXPECT_TRUE(trace.empty());

    source.SetResult(5);
    EXPECT_EQ(trace, (Trace{"first 5", "second 5"}));

    // The value is already there, so this coroutine must not suspend.
    Task<void> late = Await(shared, &trace, "late");
    EXPECT_TRUE(late.IsCompletedSuccessfully());
    EXPECT_EQ(trace.back(), "late 5");
    EXPECT_EQ(shared.Result(), 5);  // awaiting did not use the value up
}

TEST_F(TaskTest, CancellationIsNotAFault) {
    Trace trace;
    TaskCompletionSource<int> source;
    Task<void> awaiter = Await(source.Task(), &trace, "awaiter");
    source.SetCanceled();
    // Each call to Task() refers to the same outcome, so the status can be read through a new task
    // object after the source was settled.
    EXPECT_TRUE(source.Task().IsCanceled());
    EXPECT_FALSE(source.Task().IsFaulted());
    EXPECT_TRUE(source.Task().IsCompleted());
    EXPECT_EQ(trace, Trace{"awaiter canceled"});
    EXPECT_THROW(source.Task().Result(), OperationCanceledException);
}

TEST_F(TaskTest, TheFirstOutcomeWins) {
    struct Case {
        const char* name;
        void (*first)(TaskCompletionSource<int>&);
        TaskStatus status;
    };
    const Case cases[] = {
        {"result", [](TaskCompletionSource<int>& s) { s.SetResult(1); }, TaskStatus::Succeeded},
        {"error",
         [](TaskCompletionSource<int>& s) {
             s.SetException(std::make_exception_ptr(std::runtime_error("x")));
         },
         TaskStatus::Faulted},
        {"cancel", [](TaskCompletionSource<int>& s) { s.SetCanceled(); }, TaskStatus::Canceled},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TaskCompletionSource<int> source;
        c.first(source);
        // The Try calls report a refusal by returning false, while SetResult() on a settled source
        // throws. Neither may change the outcome, so a first result of 1 must survive the later 2
        // and 3.
        EXPECT_FALSE(source.TrySetResult(2));
        EXPECT_FALSE(source.TrySetCanceled());
        EXPECT_FALSE(source.TrySetException(std::make_exception_ptr(std::runtime_error("late"))));
        EXPECT_THROW(source.SetResult(3), std::logic_error);
        EXPECT_EQ(source.Task().Status(), c.status);
        if (c.status == TaskStatus::Succeeded) {
            EXPECT_EQ(source.Task().Result(), 1);
        }
    }
}

TEST_F(TaskTest, ReadingTheResultOfAPendingTaskIsAnError) {
    TaskCompletionSource<int> source;
    EXPECT_THROW(source.Task().Result(), std::logic_error);
    // A default-constructed task has no source behind it and must give the same kind of error as a
    // pending one.
    EXPECT_THROW(Task<int>().Result(), std::logic_error);
}

TEST_F(TaskTest, ForgetLogsAnErrorButNotACancellationOrAValue) {
    struct Case {
        const char* name;
        void (*settle)(TaskCompletionSource<void>&);
        bool logged;
    };
    const Case cases[] = {
        {"error",
         [](TaskCompletionSource<void>& s) {
             s.SetException(std::make_exception_ptr(std::runtime_error("upload broke")));
         },
         true},
        {"cancel", [](TaskCompletionSource<void>& s) { s.SetCanceled(); }, false},
        {"value", [](TaskCompletionSource<void>& s) { s.SetResult(); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The counts below are for one case, so entries from the previous case have to go first.
        log.Clear();
        TaskCompletionSource<void> before;  // forgotten while pending
        before.Task().Forget();
        c.settle(before);
        TaskCompletionSource<void> after;  // forgotten once ended
        c.settle(after);
        after.Task().Forget();
        // The error case logs twice, once for the task forgotten while pending and once for the
        // one forgotten after it ended.
        EXPECT_EQ(log.Count("upload broke"), c.logged ? 2u : 0u);
        if (c.logged) {
            EXPECT_TRUE(log.Contains(LogLevel::Error, "upload broke"));
        }
    }
}

TEST_F(TaskTest, ADroppedSourceDestroysItsAwaitersWithoutResumingThem) {
    bool destroyed = false;
    bool resumed = false;
    Task<void> waiter;
    Task<void> pending;
    {
        TaskCompletionSource<void> source;
        // Held outside the scope to show that keeping the task does not keep its source alive.
        pending = source.Task();
        waiter = HoldUntil(source.Task(), &destroyed, &resumed);
        EXPECT_FALSE(destroyed);
    }
    // The source was destroyed at the end of the scope, so nothing could settle the task any more,
    // and the waiting frame is freed without running on.
    EXPECT_TRUE(destroyed);
    EXPECT_FALSE(resumed);
    // The waiter's own body was destroyed before its end, so its task has no outcome and stays
    // incomplete.
    EXPECT_FALSE(waiter.IsCompleted());
    EXPECT_FALSE(pending.IsCompleted());

    // Awaiting the abandoned task later frees that frame too.
    bool lateDestroyed = false;
    Task<void> late = HoldUntil(pending, &lateDestroyed, &resumed);
    EXPECT_TRUE(lateDestroyed);
    EXPECT_FALSE(resumed);
}

TEST_F(TaskTest, ATaskRunsOnWhenNobodyHoldsIt) {
    bool destroyed = false;
    // The returned task is dropped at once. The wait itself must keep the coroutine going until
    // its second frame.
    static_cast<void>(WaitFrames(2, &destroyed));
    Frames(1);
    EXPECT_FALSE(destroyed);
    Frames(1);
    EXPECT_TRUE(destroyed);  // finished and freed
}

TEST_F(TaskTest, AnOutcomeSetOnAnotherThreadArrivesOnTheMainLoop) {
    Trace trace;
    TaskCompletionSource<int> source;
    Task<void> awaiter = Await(source.Task(), &trace, "awaiter");
    bool accepted = false;
    bool second = true;
    // The outcome is decided on the worker, so the first call is accepted and the second refused
    // before any frame runs. Only the resuming of the awaiter is put off to the main loop.
    std::thread worker([&] {
        accepted = source.TrySetResult(9);
        second = source.TrySetResult(10);
    });
    // The two flags are plain variables written by the worker, so they may be read only after the
    // join.
    worker.join();
    EXPECT_TRUE(accepted);
    EXPECT_FALSE(second);
    EXPECT_TRUE(trace.empty());
    Frames(1);
    EXPECT_EQ(trace, Trace{"awaiter 9"});
}

}  // namespace
