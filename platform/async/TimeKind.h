#pragma once

#include "platform/engine/Time.h"

namespace platform::async {

// Which frame clock a wait counts: scaled game time (stops while the time scale is 0), unscaled
// time (one frame counts at most Time::MaxDeltaTime), or real time.
enum class TimeKind { Scaled, Unscaled, Real };

namespace detail {

inline double ClockNow(TimeKind kind) {
    switch (kind) {
        case TimeKind::Unscaled:
            return engine::Time::Unscaled();
        case TimeKind::Real:
            return engine::Time::RealtimeSinceStartup();
        case TimeKind::Scaled:
        default:
            return engine::Time::Scaled();
    }
}

// Frame steps add up with rounding error; a wait of exactly n steps must end after n steps.
inline bool HasElapsed(TimeKind kind, double start, double seconds) {
    constexpr double kTolerance = 1e-9;
    return ClockNow(kind) - start >= seconds - kTolerance;
}

}  // namespace detail
}  // namespace platform::async
