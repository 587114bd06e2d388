#pragma once

#include <cstdint>
#include <functional>

#include "platform/engine/FrameLoop.h"

namespace platform::rx {

// Runs the per-frame work of streams (every-frame streams, timers, debounces, lifetime checks)
// from one frame-loop hook per phase. Keeping the work here rather than one engine hook per
// subscription makes adding and removing cheap, and lets a loop reset drop every piece of work
// without the work's destructors reaching back into the loop while it clears.
class FrameScheduler {
public:
    using WorkId = std::uint64_t;

    // `work` runs once per frame in `phase` (Update, LateUpdate, Timers or DeferredDestroy; the
    // DeferredDestroy work runs after the engine's own destroys). Work added while its phase runs
    // first runs next frame; removed work never runs again, even later in the same phase.
    static WorkId Add(engine::Phase phase, std::function<void()> work);
    static void Remove(WorkId id) noexcept;

    // The clock a stream measures its time on: scaled frame time, or unscaled when asked.
    static double Now(bool ignoreTimeScale);

    // Time comparisons allow this much rounding, so 24 frames of 1/60 s make 0.4 s.
    static constexpr double kTimeEpsilon = 1e-6;
};

}  // namespace platform::rx
