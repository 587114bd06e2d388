/*
 * Drives frame-based streams through simulated frames and checks on which frame, in which phase
 * and how often they deliver. A test subscribes first, then advances the loop with Frames or
 * Seconds, and reads the collected results afterwards. Without an explicit length a frame lasts
 * 1/60 s, so an expected frame number is the delay in seconds times 60. The loop and the clock are
 * reached through static calls, so work left by one scenario would run on into the next; tests
 * that repeat a scenario therefore reset the loop in between.
 */
#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "platform/engine/FrameLoop.h"
#include "platform/engine/Object.h"
#include "platform/engine/Time.h"
#include "platform/rx/FrameStreams.h"
#include "platform/rx/Operators.h"
#include "tests/platform/rx/Recorder.h"
#include "tests/support/FrameDriver.h"

namespace {

namespace rx = platform::rx;
using platform::engine::FrameLoop;
using platform::engine::Phase;
using platform::engine::Time;

class FrameStreamsTest : public testsupport::FrameTest {
protected:
    // The frame numbers at which a stream delivered.
    template <class T>
    std::shared_ptr<std::vector<std::int64_t>> FramesOf(const rx::Observable<T>& stream) {
        // Shared with the handler, which goes on appending after this function has returned. The
        // subscription's handle is dropped on purpose: that does not end it, so callers run frames
        // first and look into the vector later.
        auto frames = std::make_shared<std::vector<std::int64_t>>();
        stream.Subscribe([frames](const T&) { frames->push_back(Time::FrameCount()); });
        return frames;
    }
};

TEST_F(FrameStreamsTest, EveryFrameStreamsRunInTheirPhases) {
    std::vector<std::string> trace;
    auto& loop = FrameLoop::Get();
    loop.Add(Phase::Start, [&] { trace.push_back("start"); });
    loop.Add(Phase::Timers, [&] { trace.push_back("timers"); });
    loop.Add(Phase::Tweens, [&] { trace.push_back("tweens"); });
    // Late is subscribed before update, and both come after the loop's own callbacks, so the
    // expected order can only come from the phases and not from the order of registration.
    rx::EveryLateUpdate().Subscribe([&] { trace.push_back("late"); });
    rx::EveryUpdate().Subscribe([&] { trace.push_back("update"); });
    Frames(2);
    EXPECT_EQ(trace, (std::vector<std::string>{"start", "update", "timers", "late", "tweens", "start",
                                               "update", "timers", "late", "tweens"}));
}

TEST_F(FrameStreamsTest, AnEveryFrameSubscriptionEndsWhenDisposedEvenFromItsOwnHandler) {
    int outside = 0, inside = 0;
    rx::Disposable fromOutside = rx::EveryUpdate().Subscribe([&] { ++outside; });
    // Declared ahead of the subscription so that the handler can capture it by reference. The
    // assignment is complete before the handler needs it, because nothing is delivered until
    // Frames runs.
    rx::Disposable fromInside;
    fromInside = rx::EveryUpdate().Subscribe([&] {
        if (++inside == 2) fromInside.Dispose();
    });
    Frames(3);
    fromOutside.Dispose();
    Frames(3);
    EXPECT_EQ(outside, 3);
    EXPECT_EQ(inside, 2);
}

TEST_F(FrameStreamsTest, IntervalTicksOncePerPeriodWithoutDrift) {
    auto frames = FramesOf(rx::Interval(1.0));
    rxtest::Recorder<std::int64_t> rec;
    rec.Watch(rx::Interval(1.0));
    Seconds(61);  // the lock's one-minute use period and its closing second
    // Values count from 0, so 61 ticks end at 60. Were each period a single frame too long, 61
    // frames instead of 60, only 60 ticks would fit into these 3660 frames and the size check
    // would fail.
    ASSERT_EQ(rec.Values().size(), 61u);
    EXPECT_EQ(rec.Values().front(), 0);
    EXPECT_EQ(rec.Values().back(), 60);
    EXPECT_EQ(frames->front(), 60);
    EXPECT_EQ(frames->at(1), 120);
    EXPECT_EQ(frames->back(), 61 * 60);
}

TEST_F(FrameStreamsTest, IntervalTicksAtMostOnceAFrameAndKeepsItsPhase) {
    {
        SCOPED_TRACE("frames longer than the period");
        rxtest::Recorder<std::int64_t> rec;
        rec.Watch(rx::Interval(0.1));
        Frames(4, 0.25);  // each frame covers two or three periods
        // By the first frame's end at 0.25 s two periods have passed, yet one tick is delivered.
        // Values count the ticks and not the periods, so they stay consecutive.
        EXPECT_EQ(rec.Values(), (std::vector<std::int64_t>{0, 1, 2, 3}));
    }
    {
        SCOPED_TRACE("frames that do not divide the period");
        FrameLoop::Get().Reset();
        rxtest::Recorder<std::int64_t> rec;
        rec.Watch(rx::Interval(0.1));
        Frames(8, 0.07);  // 0.56 s: five whole periods, however the frames fall
        // Frames end at 0.07, 0.14, 0.21 s and so on, and the ticks due at 0.1 to 0.5 s fall on
        // 0.14, 0.21, 0.35, 0.42 and 0.56 s. Measuring each period from the previous late tick
        // would give 0.14, 0.28, 0.42 and 0.56 s, one tick fewer.
        EXPECT_EQ(rec.Values().size(), 5u);
    }
}

TEST_F(FrameStreamsTest, TimersStopWithTimeScaleZeroUnlessTheyIgnoreIt) {
    using Make = std::function<rx::Observable<std::int64_t>(bool unscaled)>;
    struct Case {
        const char* name;
        Make make;
        bool unscaled;
        std::size_t whilePaused;  // ticks after 2 s at time scale 0
        std::size_t afterwards;   // ticks after 1 more second at time scale 2
    };
    // Scaled interval: 0 ticks while paused, then 1 s at scale 2 counts as 2 s, or 4 ticks.
    // Unscaled: 2 s give 4 ticks and the next second 2 more, 6 in total, whatever the scale. A
    // timer stops at 1 either way.
    const std::vector<Case> cases = {
        {"interval", [](bool u) { return rx::Interval(0.5, u); }, false, 0, 4},
        {"interval", [](bool u) { return rx::Interval(0.5, u); }, true, 4, 6},
        {"timer", [](bool u) { return rx::Timer(0.5, u); }, false, 0, 1},
        {"timer", [](bool u) { return rx::Timer(0.5, u); }, true, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + (c.unscaled ? " unscaled" : " scaled"));
        // Takes the previous case's stream off the loop, as its handle was dropped and an interval
        // has no end of its own.
        FrameLoop::Get().Reset();
        rxtest::Recorder<std::int64_t> rec;
        rec.Watch(c.make(c.unscaled));
        Time::SetTimeScale(0.0f);
        Seconds(2);
        EXPECT_EQ(rec.Values().size(), c.whilePaused);
        Time::SetTimeScale(2.0f);
        Seconds(1);
        EXPECT_EQ(rec.Values().size(), c.afterwards);
    }
}

TEST_F(FrameStreamsTest, TimerTicksOnceThenCompletes) {
    rxtest::Recorder<std::int64_t> rec;
    auto frames = FramesOf(rx::Timer(0.2));
    rec.Watch(rx::Timer(0.2));
    Seconds(1);
    EXPECT_EQ(rec.Values(), std::vector<std::int64_t>{0});
    EXPECT_EQ(rec.Completions(), 1);
    // 0.2 s at 60 frames a second is frame 12. The remaining 48 frames of the second must add
    // nothing.
    EXPECT_EQ(*frames, std::vector<std::int64_t>{12});
}

TEST_F(FrameStreamsTest, AnOperatorThatEndsTakesTheStreamOffTheLoop) {
    int raw = 0;
    rxtest::Recorder<std::int64_t> rec;
    // DoOnNext sits above Take and so counts what the interval really produces. In 2 s it could
    // tick about 20 times; a count of 3 shows that Take released the source and did not merely
    // hide later values.
    rec.Watch(rx::Interval(0.1) | rx::DoOnNext([&] { ++raw; }) | rx::Take(3));
    Seconds(2);
    EXPECT_EQ(raw, 3);
    EXPECT_EQ(rec.Values(), (std::vector<std::int64_t>{0, 1, 2}));
    EXPECT_TRUE(rec.Completed());
}

TEST_F(FrameStreamsTest, CountdownBuiltFromAnIntervalEndsWithoutItsZero) {
    // n, n - 1, ..., 1 at 1, 2, ..., n seconds; ends at n + 1 seconds without handing on 0.
    const int n = 3;
    rxtest::Recorder<std::int64_t> rec;
    // The interval's 0, 1, 2 become 3, 2, 1 on frames 60, 120 and 180. Its next value, 3, becomes
    // 0 at 4 s, which fails the test and completes the stream. The lambdas can read n without a
    // capture because it is a constant integer.
    auto frames = FramesOf(rx::Interval(1.0) | rx::Select([](std::int64_t i) { return n - i; }) |
                           rx::TakeWhile([](std::int64_t v) { return v > 0; }));
    rec.Watch(rx::Interval(1.0) | rx::Select([](std::int64_t i) { return n - i; }) |
              rx::TakeWhile([](std::int64_t v) { return v > 0; }));
    Seconds(3);
    EXPECT_EQ(rec.Values(), (std::vector<std::int64_t>{3, 2, 1}));
    EXPECT_FALSE(rec.Completed());
    Seconds(1);
    EXPECT_TRUE(rec.Completed());
    EXPECT_EQ(*frames, (std::vector<std::int64_t>{60, 120, 180}));
}

TEST_F(FrameStreamsTest, TapBurstsFromAPerFrameCheckAreJudgedAfterTheirPause) {
    // Taps are frames in which a check holds; a burst ends when 0.5 s pass without one.
    const std::set<std::int64_t> tapFrames = {5, 10, 20, 40, 100};
    auto taps = rx::EveryUpdate() | rx::Where([&] { return tapFrames.count(Time::FrameCount()) > 0; }) |
                rx::Select([] { return Time::FrameCount(); });
    rxtest::Recorder<std::vector<std::int64_t>> buffered, quiet;
    // The source also closes its own buffer: Throttle lets a tap through after 0.5 s of quiet, and
    // that ends the list. BufferUntilQuiet must give the same bursts.
    buffered.Watch(taps | rx::Buffer(taps | rx::Throttle(0.5)));
    quiet.Watch(taps | rx::BufferUntilQuiet(0.5));
    auto judged = FramesOf(taps | rx::BufferUntilQuiet(0.5));
    Frames(200);
    const std::vector<std::vector<std::int64_t>> bursts = {{5, 10, 20, 40}, {100}};
    EXPECT_EQ(buffered.Values(), bursts);
    EXPECT_EQ(quiet.Values(), bursts);
    // The pause of 0.5 s is 30 frames. Gaps of 5, 10 and 20 frames keep the first burst open until
    // 40 + 30 = 70; the tap at 100 stands alone and is judged at 130.
    EXPECT_EQ(*judged, (std::vector<std::int64_t>{70, 130}));
}

}  // namespace

namespace {

TEST_F(FrameStreamsTest, ALoopResetDropsEveryStreamsWorkAndLaterStreamsStillRun) {
    int stale = 0;
    rx::Subject<int> clicks;
    platform::engine::Object panel("Panel");
    // Chains left running, whose clean-up reaches other frame work as they go.
    (rx::EveryUpdate() | rx::Buffer(rx::Interval(0.1))).Subscribe([&](const std::vector<rx::Unit>&) {
        ++stale;
    });
    (rx::EveryLateUpdate() | rx::TakeWhileAlive(panel) | rx::BufferUntilQuiet(1.0)).Subscribe([&] {
        ++stale;
    });
    (clicks | rx::Throttle(0.2)).Subscribe([&] { ++stale; });
    // Five frames last about 0.08 s, less than the 0.1 s interval, so each chain still has work
    // pending when the loop is reset.
    Frames(5);
    clicks.OnNext(1);
    const int before = stale;

    FrameLoop::Get().Reset();
    // One second would be enough for the interval and the throttled click to fire if their timers
    // had survived the reset.
    Frames(60);
    EXPECT_EQ(stale, before);

    rxtest::Recorder<std::int64_t> fresh;
    // Subscribed after the reset, so the ticks at 0.5 and 1 s show that the loop accepts and runs
    // new work.
    fresh.Watch(rx::Interval(0.5) | rx::Take(2));
    Seconds(1);
    EXPECT_EQ(fresh.Values(), (std::vector<std::int64_t>{0, 1}));
}

}  // namespace
