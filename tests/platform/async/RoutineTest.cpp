/*
 * Checks routines, which are coroutines bound to a host object and driven by the frame loop. A
 * routine does nothing until it is started or awaited, then runs to its first wait. It ends by
 * finishing, by being stopped, when its host is destroyed or when what it waits for is abandoned.
 * The tests follow this through traces stamped with the frame number and through probes that
 * report when a frame is freed. Errors go to the awaiting routine or, without one, to the log.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/async/Routine.h"
#include "platform/async/Task.h"
#include "platform/async/TaskCompletionSource.h"
#include "platform/async/Waits.h"
#include "platform/engine/Log.h"
#include "platform/engine/Object.h"
#include "platform/engine/Time.h"
#include "tests/support/FrameDriver.h"

namespace {

using namespace platform::async;
using platform::engine::LogLevel;
using platform::engine::Object;
using platform::engine::Time;

using Trace = std::vector<std::string>;

// Appends the current frame number, so "child end" in frame 1 becomes "child end@1" and a trace
// shows both order and timing.
std::string Stamp(const std::string& what) {
    return what + "@" + std::to_string(Time::FrameCount());
}

// Marks the freeing of the routine that holds it. The flag is written from the destructor, so it
// must still exist when the routine is freed.
struct Probe {
    explicit Probe(bool* destroyed) : destroyed(destroyed) {}
    Probe(const Probe&) = delete;
    Probe& operator=(const Probe&) = delete;
    ~Probe() { *destroyed = true; }
    bool* destroyed;
};

Routine Child(Trace* trace) {
    trace->push_back(Stamp("child start"));
    co_await NextFrame();
    trace->push_back(Stamp("child end"));
}

// Started in frame 0, it enters the child in the same frame, goes on in frame 1 when the child
// ends, and finishes two frames later in frame 3.
Routine Parent(Trace* trace) {
    trace->push_back(Stamp("parent start"));
    co_await Child(trace);
    trace->push_back(Stamp("parent after child"));
    co_await DelayFrames(2);
    trace->push_back(Stamp("parent end"));
}

// Counts frames until stopped; `wait` decides what it waits on each time.
Routine Loop(std::function<Routine()> wait, int* steps, bool* destroyed) {
    Probe probe(destroyed);
    for (;;) {
        // Each turn creates and awaits a new routine, because one that has finished cannot be run
        // again. The loop has no exit, so the probe can only be destroyed from outside.
        co_await wait();
        ++*steps;
    }
}

Routine WaitNextFrame() {
    co_await NextFrame();
}

Routine WaitTask(Task<void> task) {
    co_await task;
}

// Waits once before throwing, so the error arises while the loop is resuming the routine and not
// inside StartRoutine().
Routine Failing() {
    co_await NextFrame();
    throw std::runtime_error("bad frame");
}

Routine Catching(Trace* trace) {
    try {
        co_await Failing();
    } catch (const std::exception& e) {
        trace->push_back(Stamp(std::string("caught ") + e.what()));
    }
}

// Takes a pointer to the handle because the handle is not assigned until StartRoutine() returns,
// after the body has already run to its first wait.
Routine StopsItself(RoutineHandle* self, int* steps, bool* destroyed) {
    Probe probe(destroyed);
    ++*steps;
    co_await NextFrame();
    ++*steps;
    // Stop() returns into the running body, which goes on to the next wait and is freed there.
    // Steps therefore ends at 2.
    self->Stop();
    co_await NextFrame();
    ++*steps;  // never reached
}

Task<void> TaskAwaitingRoutine(Trace* trace) {
    co_await Child(trace);
    trace->push_back(Stamp("task after child"));
}

class RoutineTest : public testsupport::FrameTest {
protected:
    // Held by pointer so that a test can destroy the host while its routines are still waiting.
    std::unique_ptr<Object> host = std::make_unique<Object>("Host");
};

TEST_F(RoutineTest, StartsAtOnceAndRunsANestedRoutineInside) {
    Trace trace;
    Routine routine = Parent(&trace);
    EXPECT_TRUE(trace.empty());  // nothing runs before it is started
    RoutineHandle handle = StartRoutine(*host, std::move(routine));
    EXPECT_EQ(trace, (Trace{"parent start@0", "child start@0"}));
    EXPECT_TRUE(handle.IsRunning());
    Frames(3);
    EXPECT_EQ(trace, (Trace{"parent start@0", "child start@0", "child end@1", "parent after child@1",
                            "parent end@3"}));
    EXPECT_FALSE(handle.IsRunning());
}

TEST_F(RoutineTest, ARoutineWhoseHostIsDestroyedStopsAndIsFreed) {
    struct Case {
        const char* name;
        std::function<Routine()> wait;
    };
    // Kept alive for the whole test because dropping a source frees its awaiters by itself, which
    // would hide whether the host's end did so.
    auto never = std::make_shared<TaskCompletionSource<void>>();
    const Case cases[] = {
        {"next frame", [] { return WaitNextFrame(); }},
        {"a task that never ends", [never] { return WaitTask(never->Task()); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The previous case destroyed its host, so each case needs a new one.
        host = std::make_unique<Object>("Host");
        int steps = 0;
        bool destroyed = false;
        // Started through the host's token and not through the host itself. Both ways must tie the
        // routine to the host's life.
        RoutineHandle handle = StartRoutine(host->Token(), Loop(c.wait, &steps, &destroyed));
        Frames(2);
        const int before = steps;
        host.reset();
        EXPECT_FALSE(handle.IsRunning());
        // The handle must report the stop at once, but the frame itself is given until the next
        // frame to be freed.
        Frames(1);
        EXPECT_EQ(steps, before);
        EXPECT_TRUE(destroyed);
    }
}

TEST_F(RoutineTest, StopFreesTheRoutineAtOnce) {
    int steps = 0;
    bool destroyed = false;
    RoutineHandle handle = StartRoutine(*host, Loop(WaitNextFrame, &steps, &destroyed));
    Frames(2);
    handle.Stop();
    EXPECT_TRUE(destroyed);
    EXPECT_FALSE(handle.IsRunning());
    Frames(2);
    // The loop takes one step per frame, so two frames before the stop give 2, and the two after
    // it must add nothing.
    EXPECT_EQ(steps, 2);
}

TEST_F(RoutineTest, ARoutineStoppingItselfGoesNoFurther) {
    int steps = 0;
    bool destroyed = false;
    RoutineHandle handle;
    handle = StartRoutine(*host, StopsItself(&handle, &steps, &destroyed));
    Frames(1);
    // One step is counted at the start and one after the first wait.
    EXPECT_EQ(steps, 2);
    EXPECT_TRUE(destroyed);  // freed once it waited
    Frames(2);
    EXPECT_EQ(steps, 2);
}

TEST_F(RoutineTest, StopAllRoutinesStopsOnlyThatHostsRoutines) {
    Object other("Other");
    int mine = 0;
    int theirs = 0;
    bool mineDestroyed = false;
    bool theirsDestroyed = false;
    StartRoutine(*host, Loop(WaitNextFrame, &mine, &mineDestroyed));
    StartRoutine(*host, Loop(WaitNextFrame, &mine, &mineDestroyed));
    StartRoutine(other, Loop(WaitNextFrame, &theirs, &theirsDestroyed));
    // After this frame the two routines on the first host have counted one step each, and the
    // other host's routine one.
    Frames(1);
    StopAllRoutines(*host);
    Frames(2);
    // The first host's routines share a counter, which stays at 1 + 1. The other one runs for two
    // more frames and reaches 3.
    EXPECT_EQ(mine, 2);
    EXPECT_EQ(theirs, 3);
    EXPECT_TRUE(mineDestroyed);
    EXPECT_FALSE(theirsDestroyed);
    // The other host is declared before the counters and flags and so outlives them. Its routine
    // is stopped here, while the flag that its probe writes still exists.
    StopAllRoutines(other);
    EXPECT_TRUE(theirsDestroyed);
}

TEST_F(RoutineTest, ErrorsReachTheAwaitingRoutineOrTheLog) {
    Trace trace;
    // The same failure runs twice, once under a routine that catches it and once on its own. Only
    // the second may reach the log, hence a count of 1.
    StartRoutine(*host, Catching(&trace));
    StartRoutine(*host, Failing());
    Frames(1);
    EXPECT_EQ(trace, Trace{"caught bad frame@1"});
    EXPECT_EQ(log.Count("bad frame"), 1u);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "Routine failed: bad frame"));
}

TEST_F(RoutineTest, NothingRunsForAHostThatIsGoneAlready) {
    Trace trace;
    // The token is taken first because it must remain usable after the host is gone, and must then
    // keep the body from starting at all.
    auto token = host->Token();
    host.reset();
    RoutineHandle handle = StartRoutine(token, Parent(&trace));
    EXPECT_TRUE(trace.empty());
    EXPECT_FALSE(handle.IsRunning());
}

// Owns the inner routine as a parameter and moves it into the wait, so abandoning the inner one
// leaves this frame with nothing that could resume it.
Routine Outer(Routine inner, bool* destroyed) {
    Probe probe(destroyed);
    co_await std::move(inner);
}

TEST_F(RoutineTest, ARoutineWaitingOnAnAbandonedTaskIsFreed) {
    bool outerDestroyed = false;
    RoutineHandle handle;
    {
        TaskCompletionSource<void> source;
        handle = StartRoutine(*host, Outer(WaitTask(source.Task()), &outerDestroyed));
        EXPECT_TRUE(handle.IsRunning());
    }
    // Leaving the scope destroys the source. That frees the inner routine and, through it, the
    // outer one, even though the host still lives and no frame has run.
    EXPECT_TRUE(outerDestroyed);
    EXPECT_FALSE(handle.IsRunning());
}

TEST_F(RoutineTest, ATaskCanAwaitARoutine) {
    Trace trace;
    // The routine has no host here and runs as part of the awaiting task, which goes on in the
    // same frame in which the child ends.
    Task<void> task = TaskAwaitingRoutine(&trace);
    Frames(1);
    EXPECT_EQ(trace, (Trace{"child start@0", "child end@1", "task after child@1"}));
    EXPECT_TRUE(task.IsCompletedSuccessfully());
}

}  // namespace
