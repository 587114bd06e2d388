#pragma once

#include <gtest/gtest.h>

#include <cmath>

#include "platform/engine/FrameLoop.h"
#include "platform/engine/Log.h"

namespace testsupport {

// Base fixture: a fresh frame loop per test, driven with a fixed step; never sleeps.
class FrameTest : public ::testing::Test {
protected:
    static constexpr double kStep = 1.0 / 60.0;

    void SetUp() override {
        platform::engine::Log::SetEcho(false);
        platform::engine::FrameLoop::Get().Reset();
    }
    void TearDown() override { platform::engine::FrameLoop::Get().Reset(); }

    void Frames(int count, double step = kStep) { platform::engine::FrameLoop::Get().Run(count, step); }
    // Enough whole frames of `step` to cover `seconds`.
    void Seconds(double seconds, double step = kStep) {
        Frames(static_cast<int>(std::ceil(seconds / step - 1e-9)), step);
    }

    platform::engine::Log::Capture log;
};

}  // namespace testsupport
