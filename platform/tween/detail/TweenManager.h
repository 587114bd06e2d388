#pragma once

#include <functional>
#include <memory>

#include "platform/tween/detail/TweenCore.h"

namespace platform::tween::detail {

// The running tweens, in creation order, advanced once a frame in the loop's Tweens phase.
class TweenManager {
  public:
    // Starts `core` on the next tween step; a tween made during a frame gets no time from it.
    static void Register(const std::shared_ptr<TweenCore>& core);

    static void Update(double scaledDelta, double unscaledDelta, double realDelta);

    // Calls `fn` for every live standalone tween (a snapshot: `fn` may start or kill tweens).
    static void ForEach(const std::function<void(TweenCore&)>& fn);
    static int ActiveCount();
};

}  // namespace platform::tween::detail
