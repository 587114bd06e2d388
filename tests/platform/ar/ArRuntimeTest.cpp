/*
 * Checks when ArRuntime calls back: on start, on pause changes, and after a reset. Callbacks
 * registered before Initialize wait for it, later ones run at once, and pause changes are passed
 * on only after the start. The runtime's state is static and shared by the tests, and resetting
 * the frame loop clears it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ar/ArRuntime.h"
#include "platform/engine/Application.h"
#include "tests/support/FrameDriver.h"

namespace {

using platform::ar::ArRuntime;
using platform::engine::Application;

class ArRuntimeTest : public testsupport::FrameTest {};

TEST_F(ArRuntimeTest, StartedCallbacksRunOnceInOrderAndLateOnesAtOnce) {
    std::vector<std::string> calls;
    ArRuntime::RegisterArStartedCallback([&] { calls.push_back("first"); });
    ArRuntime::RegisterArStartedCallback([&] { calls.push_back("second"); });
    const auto removed = ArRuntime::RegisterArStartedCallback([&] { calls.push_back("removed"); });
    // Taken out before the start, so it must not show up among the calls.
    ArRuntime::Unregister(removed);
    EXPECT_FALSE(ArRuntime::IsStarted());

    ArRuntime::Initialize();
    // The second call must not run the callbacks again.
    ArRuntime::Initialize();
    EXPECT_TRUE(ArRuntime::IsStarted());
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "second"}));

    ArRuntime::RegisterArStartedCallback([&] { calls.push_back("late"); });
    // No frame runs in between, so the callback has to run inside the registration itself.
    EXPECT_EQ(calls.back(), "late");
    EXPECT_EQ(calls.size(), 3u);
}

TEST_F(ArRuntimeTest, PauseChangesReachCallbacksOnlyWhileRunning) {
    std::vector<bool> pauses;
    const auto id = ArRuntime::RegisterOnPauseCallback([&](bool paused) { pauses.push_back(paused); });
    Application::SetPause(true);
    Application::SetPause(false);
    EXPECT_TRUE(pauses.empty());

    ArRuntime::Initialize();
    Application::SetPause(true);
    Application::SetPause(false);
    EXPECT_EQ(pauses, (std::vector<bool>{true, false}));

    ArRuntime::Unregister(id);
    Application::SetPause(true);
    // Still two entries, since the callback was removed before this pause.
    EXPECT_EQ(pauses.size(), 2u);
}

TEST_F(ArRuntimeTest, ResetForgetsTheStartAndTheCallbacks) {
    int calls = 0;
    ArRuntime::RegisterArStartedCallback([&] { ++calls; });
    ArRuntime::Initialize();
    platform::engine::FrameLoop::Get().Reset();
    EXPECT_FALSE(ArRuntime::IsStarted());
    ArRuntime::Initialize();
    // The runtime started twice, but the reset dropped the callback, so only the first start
    // counted.
    EXPECT_EQ(calls, 1);
}

}  // namespace
