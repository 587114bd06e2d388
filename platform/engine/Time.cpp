/*
 * Keeps one frame clock, whose deltas and totals are written together by Advance and read by the
 * other static methods. Between two calls the readers see the same frame; a new time scale shows
 * at once but affects only later steps.
 */
#include "platform/engine/Time.h"

#include <algorithm>

namespace platform::engine {
namespace {

struct State {
    double realDelta = 0, unscaledDelta = 0, scaledDelta = 0;
    double real = 0, unscaled = 0, scaled = 0;
    float timeScale = 1.0f;
    std::int64_t frames = 0;
};

// Built on first use, so static initialisers elsewhere can already call Time.
State& S() {
    static State state;
    return state;
}

}  // namespace

float Time::DeltaTime() { return static_cast<float>(S().scaledDelta); }
float Time::UnscaledDeltaTime() { return static_cast<float>(S().unscaledDelta); }
double Time::RealDeltaTime() { return S().realDelta; }
double Time::Scaled() { return S().scaled; }
double Time::Unscaled() { return S().unscaled; }
double Time::RealtimeSinceStartup() { return S().real; }
float Time::TimeScale() { return S().timeScale; }
void Time::SetTimeScale(float scale) { S().timeScale = std::max(0.0f, scale); }
std::int64_t Time::FrameCount() { return S().frames; }

void Time::Advance(double realDelta) {
    State& s = S();
    // A negative step counts as zero but still as a frame.
    realDelta = std::max(0.0, realDelta);
    s.realDelta = realDelta;
    // A 2 s stall at time scale 0.5 adds 2 to real, 1/3 to unscaled and 1/6 to scaled time.
    s.unscaledDelta = std::min(realDelta, MaxDeltaTime);
    s.scaledDelta = s.unscaledDelta * s.timeScale;
    s.real += s.realDelta;
    s.unscaled += s.unscaledDelta;
    s.scaled += s.scaledDelta;
    ++s.frames;
}

// This also puts the time scale back to 1.
void Time::Reset() { S() = State{}; }

}  // namespace platform::engine
