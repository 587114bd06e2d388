/*
 * Checks the order in which the frame loop runs its hooks, how it copes with hooks that change the
 * list or throw, and how the clocks advance. Hooks are registered on the one shared loop, the
 * fixture steps it a given number of frames, and the recorded names or counters show what ran.
 */
#include "platform/engine/FrameLoop.h"

#include <string>
#include <vector>

#include "platform/engine/Time.h"
#include "tests/support/FrameDriver.h"

namespace {

using platform::engine::FrameLoop;
using platform::engine::Phase;
using platform::engine::Time;

class FrameLoopTest : public testsupport::FrameTest {};

TEST_F(FrameLoopTest, PhasesRunInFrameOrderWhateverTheRegistrationOrder) {
    std::vector<std::string> seen;
    auto& loop = FrameLoop::Get();
    loop.Add(Phase::DeferredDestroy, [&] { seen.push_back("destroy"); });
    loop.Add(Phase::LateUpdate, [&] { seen.push_back("late"); });
    loop.Add(Phase::Update, [&] { seen.push_back("update"); });
    // The last argument orders hooks within one phase, lower first, so this one overtakes the
    // update hook registered before it.
    loop.Add(Phase::Update, [&] { seen.push_back("update-early"); }, -1);
    loop.Add(Phase::Input, [&] { seen.push_back("input"); });
    loop.Post([&] { seen.push_back("posted"); });
    Frames(1);
    EXPECT_EQ(seen, (std::vector<std::string>{"posted", "input", "update-early", "update", "late", "destroy"}));
}

TEST_F(FrameLoopTest, HookAddedDuringAPhaseWaitsForTheNextFrameAndRemovedOneStopsAtOnce) {
    auto& loop = FrameLoop::Get();
    int added = 0, second = 0;
    // Captured by reference because the first hook is registered before the second has an id; it
    // is read when the frame runs.
    platform::engine::HookId secondId = 0;
    loop.Add(Phase::Update, [&] {
        // The counter is still 0 when this hook runs in the second frame, so it adds another hook,
        // which again has to wait. That is why the count is 1 after two frames and not 2.
        if (added == 0) loop.Add(Phase::Update, [&] { ++added; });
        loop.Remove(secondId);
    });
    secondId = loop.Add(Phase::Update, [&] { ++second; });
    Frames(1);
    EXPECT_EQ(second, 0);
    EXPECT_EQ(added, 0);
    Frames(1);
    EXPECT_EQ(added, 1);
}

TEST_F(FrameLoopTest, AThrowingHookIsLoggedAndTheFrameGoesOn) {
    int after = 0;
    FrameLoop::Get().Add(Phase::Update, [] { throw std::runtime_error("boom"); });
    FrameLoop::Get().Add(Phase::LateUpdate, [&] { ++after; });
    Frames(2);
    // Both frames reached the later phase, so the exception ended neither the frame nor the loop.
    EXPECT_EQ(after, 2);
    EXPECT_TRUE(log.Contains(platform::engine::LogLevel::Error, "boom"));
}

TEST_F(FrameLoopTest, TimeScalesAndClampsWhileRealTimeFollowsTheStep) {
    Time::SetTimeScale(0.5f);
    // Two steps of 0.1 make 0.2 unscaled, and half of that, 0.1, at a scale of 0.5.
    Frames(2, 0.1);
    EXPECT_NEAR(Time::Scaled(), 0.1, 1e-9);
    EXPECT_NEAR(Time::Unscaled(), 0.2, 1e-9);
    Frames(1, 2.0);  // a long hitch: unscaled time is clamped, real time is not
    EXPECT_NEAR(Time::Unscaled(), 0.2 + Time::MaxDeltaTime, 1e-9);
    EXPECT_NEAR(Time::RealtimeSinceStartup(), 2.2, 1e-9);
    EXPECT_EQ(Time::FrameCount(), 3);
}

}  // namespace
