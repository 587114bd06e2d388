#pragma once

#include <memory>

#include "platform/async/detail/Frame.h"
#include "platform/engine/Object.h"

namespace platform::async::detail {

// What the frames of one started routine share: its host, its stop flag and its outermost frame.
struct RoutineContext {
    engine::AliveToken host;
    bool hasHost = false;
    const void* key = nullptr;  // the host object, for stopping all of its routines
    bool stopped = false;
    int executing = 0;  // frames of this routine on the call stack right now
    std::shared_ptr<FrameRef> root;

    bool MayRun() const { return !stopped && (!hasHost || host.Alive()); }
    bool RootAlive() const { return root && root->handle; }
};

// Destroys the routine's frames once it may not go on and none of them is running.
void SettleRoutine(RoutineContext& context) noexcept;

}  // namespace platform::async::detail
