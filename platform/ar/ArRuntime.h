#pragma once

#include <functional>

#include "platform/engine/FrameLoop.h"

namespace platform::ar {

// The AR runtime's entry point as the app sees it: initialised once by the start scene, it then
// tells the AR scenes that it has started and passes on the app's pause changes. Main thread only;
// a frame-loop reset forgets the callbacks and the started state.
class ArRuntime {
  public:
    // Starts the runtime. The started callbacks run at once, in registration order; a second call
    // does nothing.
    static void Initialize();
    static bool IsStarted();

    // `callback` runs when the runtime starts, and at once when it has started already.
    static engine::HookId RegisterArStartedCallback(std::function<void()> callback);
    // `callback` runs on every pause change of the app (true: paused) while the runtime runs.
    static engine::HookId RegisterOnPauseCallback(std::function<void(bool paused)> callback);
    static void Unregister(engine::HookId id);
};

}  // namespace platform::ar
