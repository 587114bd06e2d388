#pragma once

#include <cstdint>

namespace platform::engine {

// Frame time, advanced only by FrameLoop::Step.
// Real time follows the step as given; unscaled time clamps one step to MaxDeltaTime;
// scaled time is unscaled time times the time scale.
class Time {
public:
    static constexpr double MaxDeltaTime = 1.0 / 3.0;

    static float DeltaTime();
    static float UnscaledDeltaTime();
    static double RealDeltaTime();
    static double Scaled();                 // seconds of scaled time since start
    static double Unscaled();               // seconds of unscaled time since start
    static double RealtimeSinceStartup();   // seconds of real time since start
    static float TimeScale();
    static void SetTimeScale(float scale);
    static std::int64_t FrameCount();       // frames begun so far

    // Used by the loop.
    static void Advance(double realDelta);
    static void Reset();
};

}  // namespace platform::engine
