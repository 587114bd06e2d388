/*
 * Checks how several tasks are combined into one: waiting for all, for the first, or for a limited
 * time. Most tests settle completion sources by hand, so that the order of outcomes is exact, and
 * then read the status and result of the combined task. WhenAll can end inline as soon as its
 * outcome is known, while WhenAny on pending tasks picks its winner during a frame, so those tests
 * must drive the loop before reading it. Timeouts are measured in frames of 1/60 s.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <tuple>
#include <vector>

#include "platform/async/CancellationTokenSource.h"
#include "platform/async/Task.h"
#include "platform/async/TaskCompletionSource.h"
#include "platform/async/Timeout.h"
#include "platform/async/TimeoutException.h"
#include "platform/async/Waits.h"
#include "platform/async/WhenAll.h"
#include "platform/async/WhenAny.h"
#include "platform/engine/FrameLoop.h"
#include "platform/engine/Time.h"
#include "tests/support/FrameDriver.h"

namespace {

using namespace platform::async;
using platform::engine::FrameLoop;
using platform::engine::Phase;
using platform::engine::Time;
using platform::rx::Disposable;

// Wraps the text in a std::runtime_error, so that Message() can later read the same text back.
std::exception_ptr Error(const char* what) {
    return std::make_exception_ptr(std::runtime_error(what));
}

// An exception_ptr gives no direct access to its object, so the error is rethrown and caught to
// read its text. The pointer must not be null, and an error not derived from std::exception would
// leave this function.
std::string Message(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return e.what();
    }
}

// Suspends before returning, so a positive frame count gives a task that is still pending when it
// is handed to a combinator.
Task<int> ValueAfterFrames(int value, int frames) {
    co_await DelayFrames(frames);
    co_return value;
}

class CombinatorsTest : public testsupport::FrameTest {};

TEST_F(CombinatorsTest, WhenAllGivesTheValuesInListOrder) {
    std::vector<TaskCompletionSource<int>> sources(3);
    Task<std::vector<int>> all =
        WhenAll(std::vector<Task<int>>{sources[0].Task(), sources[1].Task(), sources[2].Task()});
    // The tasks are settled in the order 2, 0, 1, so a result built in order of completion would
    // read 30, 10, 20.
    sources[2].SetResult(30);
    sources[0].SetResult(10);
    EXPECT_FALSE(all.IsCompleted());
    sources[1].SetResult(20);
    ASSERT_TRUE(all.IsCompletedSuccessfully());
    EXPECT_EQ(all.Result(), (std::vector<int>{10, 20, 30}));

    // With nothing to wait for, an empty list must succeed at once and not stay pending forever.
    EXPECT_TRUE(WhenAll(std::vector<Task<int>>{}).IsCompletedSuccessfully());
    EXPECT_TRUE(WhenAll(std::vector<Task<void>>{}).IsCompletedSuccessfully());
}

TEST_F(CombinatorsTest, WhenAllFailsWithTheFirstErrorWithoutWaitingForTheRest) {
    std::vector<TaskCompletionSource<void>> sources(3);
    Task<void> all =
        WhenAll(std::vector<Task<void>>{sources[0].Task(), sources[1].Task(), sources[2].Task()});
    sources[2].SetException(Error("third failed first"));
    ASSERT_TRUE(all.IsFaulted());  // the first task is still pending
    // A later failure must neither replace the stored error nor try to settle the combined task a
    // second time.
    sources[1].SetException(Error("second failed later"));
    EXPECT_EQ(Message(all.Error()), "third failed first");

    // A single cancelled member cancels the whole at once, although the other task never ends.
    TaskCompletionSource<int> pending;
    TaskCompletionSource<int> canceled;
    Task<std::vector<int>> values = WhenAll(std::vector<Task<int>>{pending.Task(), canceled.Task()});
    canceled.SetCanceled();
    EXPECT_TRUE(values.IsCanceled());
}

TEST_F(CombinatorsTest, WhenAllOfMixedTasksGivesATuple) {
    TaskCompletionSource<std::string> text;
    TaskCompletionSource<void> signal;
    // The void task has no value to read but still holds the tuple back until it is signalled.
    // After both sources are set, only the two-frame task is outstanding.
    auto all = WhenAll(ValueAfterFrames(4, 2), text.Task(), signal.Task());
    text.SetResult("page");
    signal.SetResult();
    EXPECT_FALSE(all.IsCompleted());
    Frames(2);
    ASSERT_TRUE(all.IsCompletedSuccessfully());
    EXPECT_EQ(std::get<0>(all.Result()), 4);
    EXPECT_EQ(std::get<1>(all.Result()), "page");

    // Both waits last one frame, since 1/60 s is the length of a frame. AsTask() turns each into a
    // task, and with only void members the combined task has no tuple.
    Task<void> voids = WhenAll(Delay(1.0 / 60).AsTask(), NextFrame().AsTask());
    Frames(1);
    EXPECT_TRUE(voids.IsCompletedSuccessfully());
}

TEST_F(CombinatorsTest, WhenAnyTakesTheFirstToEnd) {
    // The tasks end in frames 5, 2 and 3, so index 1 wins in the second frame. The result is the
    // position in the list, which here equals the value the task returns.
    Task<std::size_t> any = WhenAny(ValueAfterFrames(0, 5), ValueAfterFrames(1, 2), ValueAfterFrames(2, 3));
    Frames(1);
    EXPECT_FALSE(any.IsCompleted());
    Frames(1);
    ASSERT_TRUE(any.IsCompletedSuccessfully());
    EXPECT_EQ(any.Result(), 1u);
}

// The winner is chosen when the continuations run, not when a task is settled. Tasks settled
// before that point in the same frame count as tied, and the lowest index is taken.
TEST_F(CombinatorsTest, WhenAnyTiesWithinAFrameGoToTheEarliestInTheList) {
    struct Case {
        const char* name;
        Phase laterSettles;    // phase in which the third task ends
        Phase earlierSettles;  // phase in which the second task ends, in the same frame
        std::size_t winner;
    };
    // In the first case index 2 settles in Start and index 1 in Update, both before the
    // continuations, so 1 wins although it ended later. In the second, index 2 settles in Update
    // and is picked before LateUpdate settles index 1, so 2 wins.
    const Case cases[] = {
        {"both before the continuations", Phase::Start, Phase::Update, 1},
        {"later one alone before them", Phase::Update, Phase::LateUpdate, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The loop callbacks below capture this iteration's sources by reference and wait for
        // frame number 2, so each case needs a loop without earlier callbacks and a frame count
        // that starts again.
        FrameLoop::Get().Reset();
        std::vector<TaskCompletionSource<void>> sources(3);
        Task<std::size_t> any =
            WhenAny(std::vector<Task<void>>{sources[0].Task(), sources[1].Task(), sources[2].Task()});
        FrameLoop::Get().Add(c.laterSettles, [&] {
            // The exact comparison makes the callback settle its source once. With >= it would
            // call SetResult() again in frame 3.
            if (Time::FrameCount() == 2) sources[2].SetResult();
        });
        FrameLoop::Get().Add(c.earlierSettles, [&] {
            if (Time::FrameCount() == 2) sources[1].SetResult();
        });
        Frames(1);
        EXPECT_FALSE(any.IsCompleted());
        // Frame 2 settles the tasks, and frame 3 leaves room for the winner to be delivered.
        Frames(2);
        ASSERT_TRUE(any.IsCompletedSuccessfully());
        EXPECT_EQ(any.Result(), c.winner);
    }
}

TEST_F(CombinatorsTest, WhenAnyOfTasksThatEndedAlreadyTakesTheEarliestAtOnce) {
    std::vector<TaskCompletionSource<int>> sources(3);
    // Index 2 is settled before index 1, so a winner chosen by time would be 2. No frame is run,
    // so the choice must be made inside the call.
    sources[2].SetResult(2);
    sources[1].SetResult(1);
    Task<std::size_t> any =
        WhenAny(std::vector<Task<int>>{sources[0].Task(), sources[1].Task(), sources[2].Task()});
    ASSERT_TRUE(any.IsCompletedSuccessfully());
    EXPECT_EQ(any.Result(), 1u);
}

TEST_F(CombinatorsTest, WhenAnyFailsWithTheWinnersError) {
    TaskCompletionSource<int> failing;
    TaskCompletionSource<int> fine;
    Task<std::size_t> any = WhenAny(std::vector<Task<int>>{failing.Task(), fine.Task()});
    failing.SetException(Error("send failed"));
    fine.SetResult(1);
    // The pending tasks were settled outside the loop, so a frame has to run before the winner is
    // known. Both have ended by then, and the failing one wins as index 0.
    Frames(1);
    ASSERT_TRUE(any.IsFaulted());
    EXPECT_EQ(Message(any.Error()), "send failed");

    // An empty list can have no winner, so it must give an error where WhenAll succeeds.
    EXPECT_THROW(WhenAny(std::vector<Task<int>>{}).Result(), std::invalid_argument);
}

TEST_F(CombinatorsTest, TimeoutKeepsTheTasksOwnOutcome) {
    struct Case {
        const char* name;
        // The lambdas below capture nothing, so they convert to plain function pointers and can
        // stand in the table.
        void (*settle)(const TaskCompletionSource<int>&);
        TaskStatus status;
    };
    const Case cases[] = {
        {"value", [](const TaskCompletionSource<int>& s) { s.SetResult(3); }, TaskStatus::Succeeded},
        {"error", [](const TaskCompletionSource<int>& s) { s.SetException(Error("bad answer")); },
         TaskStatus::Faulted},
        {"cancel", [](const TaskCompletionSource<int>& s) { s.SetCanceled(); }, TaskStatus::Canceled},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FrameLoop::Get().Reset();
        TaskCompletionSource<int> request;
        CancellationTokenSource abort;
        Task<int> limited = Timeout(request.Task(), 1.0, abort);
        // The limit of one second is 60 frames, so the request settles one frame before it would
        // expire.
        Frames(59);
        c.settle(request);
        // Runs on to frame 69, past the limit, to show that the timer neither changes the outcome
        // nor cancels the abort source afterwards.
        Frames(10);
        EXPECT_EQ(limited.Status(), c.status);
        EXPECT_FALSE(abort.IsCancellationRequested());
        if (c.status == TaskStatus::Faulted) {
            EXPECT_EQ(Message(limited.Error()), "bad answer");
        }
    }
}

TEST_F(CombinatorsTest, TimeoutFailsDistinctlyAndCancelsTheToken) {
    TaskCompletionSource<int> request;
    CancellationTokenSource abort;
    bool aborted = false;
    Disposable registration = abort.Token().Register([&] { aborted = true; });
    Task<int> limited = Timeout(request.Task(), 1.0, abort);
    // After 59 frames the limit is one frame away. The next frame must fail the task and cancel
    // the source passed in, which the request's work could watch to stop.
    Frames(59);
    EXPECT_FALSE(limited.IsCompleted());
    Frames(1);
    ASSERT_TRUE(limited.IsFaulted());
    EXPECT_THROW(limited.Result(), TimeoutException);
    EXPECT_TRUE(aborted);

    request.SetResult(5);  // a late answer changes nothing
    EXPECT_TRUE(limited.IsFaulted());
}

TEST_F(CombinatorsTest, TimeoutCountsFrameTime) {
    struct Case {
        const char* name;
        TimeKind kind;
        float timeScale;
        bool timedOut;  // after two seconds of frames
    };
    const Case cases[] = {
        {"scaled", TimeKind::Scaled, 1.0f, true},
        {"scaled while paused", TimeKind::Scaled, 0.0f, false},
        {"unscaled while paused", TimeKind::Unscaled, 0.0f, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FrameLoop::Get().Reset();
        Time::SetTimeScale(c.timeScale);
        TaskCompletionSource<void> request;
        // This overload takes the kind of time in place of an abort source. Two seconds of frames
        // is twice the limit, so the paused scaled case fails to expire because its clock stands
        // still, not for lack of frames.
        Task<void> limited = Timeout(request.Task(), 1.0, c.kind);
        Seconds(2.0);
        EXPECT_EQ(limited.IsFaulted(), c.timedOut);
    }
}

}  // namespace
