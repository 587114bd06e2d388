#pragma once

#include <cstdint>

#include "platform/rx/Observable.h"

// Streams driven by the frame loop. Each subscription does its own work once a frame and is
// taken off the loop when it is disposed or completes (also when an operator after it ends it).
namespace platform::rx {

// Unit once a frame, in the Update phase (respectively the LateUpdate phase).
Observable<Unit> EveryUpdate();
Observable<Unit> EveryLateUpdate();

// One tick (0) once `seconds` of frame time have passed, then completion.
Observable<std::int64_t> Timer(double seconds, bool ignoreTimeScale = false);

// Ticks 0, 1, 2, ... each time `seconds` of frame time have passed since the last period began.
// At most one tick a frame: periods a long frame jumps over are dropped, the schedule keeps its
// phase. A period of 0 or less ticks every frame.
Observable<std::int64_t> Interval(double seconds, bool ignoreTimeScale = false);

// Frame time is scaled time (time scale 0 stops it) unless `ignoreTimeScale` asks for unscaled.
// Timers and intervals tick in the Timers phase.

}  // namespace platform::rx
