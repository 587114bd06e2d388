/*
 * Starts small coroutines on the awaitable waits and steps the frame loop by hand to see in which
 * frame, and where in that frame, each one resumes. The coroutines and the phase hooks write to a
 * shared trace of "what@frame" entries, so comparing traces checks order and timing together. A
 * coroutine runs at once up to its first unfinished wait, which is why some results are checked
 * before a frame has run.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/async/CancellationTokenSource.h"
#include "platform/async/Task.h"
#include "platform/async/Waits.h"
#include "platform/engine/FrameLoop.h"
#include "platform/engine/Time.h"
#include "tests/support/FrameDriver.h"

namespace {

using namespace platform::async;
using platform::engine::FrameLoop;
using platform::engine::Phase;
using platform::engine::Time;

using Trace = std::vector<std::string>;

std::string Stamp(const std::string& what) {
    return what + "@" + std::to_string(Time::FrameCount());
}

Task<void> FrameSteps(Trace* trace) {
    co_await NextFrame();
    trace->push_back(Stamp("next"));
    co_await EndOfFrame();
    trace->push_back(Stamp("end"));
    co_await EndOfFrame();  // awaited in the EndOfFrame phase: the next frame's
    trace->push_back(Stamp("end again"));
    co_await NextFrame();
    trace->push_back(Stamp("next again"));
}

Task<void> NextFrameFromHook(Trace* trace) {
    trace->push_back(Stamp("hook start"));
    co_await NextFrame();
    trace->push_back(Stamp("hook next"));
}

// The wait is taken by value so that it lives in the coroutine's own frame across the suspension;
// `done` is a bare pointer, so its target must outlive the task.
Task<void> Wait(DelayWait wait, bool* done) {
    co_await wait;
    *done = true;
}

// Awaits the same stored object twice, which shows whether the wait keeps a deadline from its
// first use.
Task<void> WaitTwice(DelayWait wait, Trace* trace) {
    co_await wait;
    trace->push_back(Stamp("first"));
    co_await wait;
    trace->push_back(Stamp("second"));
}

// Turns either outcome of a wait into a trace entry, so a cancelled wait ends the coroutine
// normally and can be compared like a finished one.
template <class W>
Task<void> Guarded(W wait, Trace* trace) {
    try {
        co_await wait;
        trace->push_back(Stamp("done"));
    } catch (const OperationCanceledException&) {
        trace->push_back(Stamp("canceled"));
    }
}

class WaitsTest : public testsupport::FrameTest {
protected:
    void AddHooks(Trace* trace) {
        FrameLoop::Get().Add(Phase::Update, [trace] { trace->push_back(Stamp("update")); });
        FrameLoop::Get().Add(Phase::LateUpdate, [trace] { trace->push_back(Stamp("late")); });
    }
};

TEST_F(WaitsTest, NextFrameResumesAfterUpdateAndEndOfFrameAfterLateUpdate) {
    Trace trace;
    AddHooks(&trace);
    // The first NextFrame() is awaited here in frame 0, before the loop has run, so it resumes in
    // frame 1.
    Task<void> steps = FrameSteps(&trace);
    Frames(3);
    EXPECT_EQ(trace, (Trace{"update@1", "next@1", "late@1", "end@1",  //
                            "update@2", "late@2", "end again@2",      //
                            "update@3", "next again@3", "late@3"}));
    EXPECT_TRUE(steps.IsCompletedSuccessfully());
}

TEST_F(WaitsTest, NextFrameAwaitedDuringAFrameWaitsForTheFollowingFrame) {
    Trace trace;
    // Declared outside the hook so that the task outlives the callback that starts it.
    Task<void> started;
    FrameLoop::Get().Add(Phase::Update, [&] {
        if (Time::FrameCount() == 1) started = NextFrameFromHook(&trace);
    });
    Frames(2);
    EXPECT_EQ(trace, (Trace{"hook start@1", "hook next@2"}));
}

TEST_F(WaitsTest, DelaysCountTheChosenClock) {
    struct Case {
        const char* name;
        TimeKind kind;
        double step;
        float timeScale;
        double seconds;
        int frames;  // frames until done; -1: still waiting after many frames
    };
    // Each frame adds the step times whatever the clock applies: at half speed 1/60 * 0.5 = 1/120,
    // so one second takes 120 frames. At scale 0 the scaled clock stands still, while the other
    // two go on. Two real steps of 0.5 make the full second; the unscaled clock needs a third,
    // because it counts less than 0.5 for such a long step.
    const Case cases[] = {
        {"scaled", TimeKind::Scaled, 1.0 / 60, 1.0f, 1.0, 60},
        {"scaled at half speed", TimeKind::Scaled, 1.0 / 60, 0.5f, 1.0, 120},
        {"scaled while paused", TimeKind::Scaled, 1.0 / 60, 0.0f, 1.0, -1},
        {"unscaled while paused", TimeKind::Unscaled, 1.0 / 60, 0.0f, 1.0, 60},
        {"unscaled, long steps clamped", TimeKind::Unscaled, 0.5, 1.0f, 1.0, 3},
        {"real, long steps", TimeKind::Real, 0.5, 0.0f, 1.0, 2},
        {"thirtieths", TimeKind::Scaled, 1.0 / 30, 1.0f, 0.5, 15},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FrameLoop::Get().Reset();
        Time::SetTimeScale(c.timeScale);
        bool done = false;
        Task<void> task = Wait(Delay(c.seconds, c.kind), &done);
        int frames = 0;
        // The limit ends the paused case, which would otherwise loop forever; the longest case
        // that finishes needs 120 frames.
        while (!done && frames < 1000) {
            Frames(1, c.step);
            ++frames;
        }
        EXPECT_EQ(done ? frames : -1, c.frames);
    }
}

TEST_F(WaitsTest, ADelayCountsFromItsAwaitAndAStoredWaitCountsAfreshEachTime) {
    Frames(10);
    Trace trace;
    // Awaited in frame 10, three steps of 1/60 end in frame 13. The second await counts three more
    // from there, to 16, where a kept deadline would have given 13 again.
    Task<void> task = WaitTwice(Delay(3.0 / 60), &trace);
    Frames(6);
    EXPECT_EQ(trace, (Trace{"first@13", "second@16"}));

    bool done = false;
    Task<void> zero = Wait(Delay(0), &done);
    EXPECT_TRUE(done);  // nothing to wait for
}

TEST_F(WaitsTest, DelayFramesCountsFrames) {
    Trace trace;
    Task<void> three = Guarded(DelayFrames(3), &trace);
    Task<void> none = Guarded(DelayFrames(0), &trace);
    // Zero frames means no suspension, so the entry carries frame 0 although the loop has not run
    // yet.
    EXPECT_EQ(trace, Trace{"done@0"});
    Frames(2);
    EXPECT_EQ(trace.size(), 1u);
    Frames(1);
    EXPECT_EQ(trace, (Trace{"done@0", "done@3"}));
}

TEST_F(WaitsTest, WaitUntilChecksAfterUpdateEachFrame) {
    bool flag = false;
    FrameLoop::Get().Add(Phase::Update, [&] {
        if (Time::FrameCount() == 4) flag = true;
    });
    Trace trace;
    // The hook sets the flag during Update of frame 4 and the condition is tested after Update, so
    // the wait ends in that same frame and not in frame 5.
    Task<void> task = Guarded(WaitUntil([&] { return flag; }), &trace);
    Frames(5);
    EXPECT_EQ(trace, Trace{"done@4"});

    Task<void> ready = Guarded(WaitUntil([] { return true; }), &trace);
    EXPECT_EQ(trace.back(), "done@5");  // true already: no wait
}

TEST_F(WaitsTest, CancellingATokenAbortsEveryKindOfWait) {
    struct Case {
        const char* name;
        // The waits have different types, so each case wraps its own Guarded() call behind one
        // common signature.
        std::function<Task<void>(CancellationToken, Trace*)> start;
    };
    const Case cases[] = {
        {"delay", [](CancellationToken t, Trace* tr) { return Guarded(Delay(10, t), tr); }},
        {"real delay",
         [](CancellationToken t, Trace* tr) { return Guarded(Delay(10, TimeKind::Real, t), tr); }},
        {"frames", [](CancellationToken t, Trace* tr) { return Guarded(DelayFrames(600, t), tr); }},
        {"until",
         [](CancellationToken t, Trace* tr) { return Guarded(WaitUntil([] { return false; }, t), tr); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Frame counting starts again from 0 here, which lets every case expect the same
        // "canceled@3".
        FrameLoop::Get().Reset();
        CancellationTokenSource source;
        Trace trace;
        Task<void> task = c.start(source.Token(), &trace);
        Frames(2);
        EXPECT_TRUE(trace.empty());
        // Cancel() does not resume the coroutine itself: that would leave "canceled@2". The wait
        // notices the token in the next frame.
        source.Cancel();
        Frames(1);
        EXPECT_EQ(trace, Trace{"canceled@3"});

        // With the token cancelled already the wait throws at once.
        Trace late;
        Task<void> again = c.start(source.Token(), &late);
        EXPECT_EQ(late, Trace{"canceled@3"});
    }
}

TEST_F(WaitsTest, AWaitCanRunAsATask) {
    // No coroutine is written here; the wait converts to a task, which starts counting without
    // being awaited.
    Task<void> task = Delay(2.0 / 60);
    EXPECT_FALSE(task.IsCompleted());
    Frames(2);
    EXPECT_TRUE(task.IsCompletedSuccessfully());
}

}  // namespace
