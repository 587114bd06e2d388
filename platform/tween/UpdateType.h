#pragma once

namespace platform::tween {

// The frame clock a tween runs on: scaled game time (stops at time scale 0), unscaled time
// (one frame counts at most Time::MaxDeltaTime) or real time.
enum class UpdateType { Scaled, Unscaled, Real };

}  // namespace platform::tween
