#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/engine/Object.h"
#include "platform/tween/Ease.h"
#include "platform/tween/LoopType.h"
#include "platform/tween/UpdateType.h"

namespace platform::tween {

namespace detail {
class TweenCore;
}

// A handle to a running tween (or sequence, or delayed call); copies refer to the same tween.
// Tweens start by themselves on the next tween step of the frame loop and, unless
// SetAutoKill(false), are killed when they complete; every call on a killed tween, or on an empty
// handle, does nothing. Settings are meant to be chained right after creation:
//     Tweens::Scale(t, 1.0f, 0.5f).SetEase(Ease::OutBack).OnComplete(...);
class Tween {
  public:
    Tween() = default;
    explicit Tween(std::shared_ptr<detail::TweenCore> core) : core_(std::move(core)) {}

    Tween& SetEase(Ease ease);
    Tween& SetEase(Ease ease, float overshoot);
    // Waits this long before the first round; counted on the tween's clock.
    Tween& SetDelay(float seconds);
    // `loops` rounds in all; -1 loops forever (OnComplete never runs then).
    Tween& SetLoops(int loops, LoopType type = LoopType::Restart);
    Tween& SetUpdate(UpdateType type);
    Tween& SetUpdate(bool ignoreTimeScale) {
        return SetUpdate(ignoreTimeScale ? UpdateType::Unscaled : UpdateType::Scaled);
    }
    // With false the tween stays after it completes, so it can be restarted or rewound; kill it
    // when done with it.
    Tween& SetAutoKill(bool autoKill);
    // Ties the tween to `target`: Tweens::Kill(target) finds it, and it stops silently once the
    // target is destroyed. Transform tweens target their transform already.
    Tween& SetTarget(const engine::Object* target);
    Tween& SetId(std::string id);

    // OnStart: when the tween begins playing from its start, after its delay.
    Tween& OnStart(std::function<void()> callback);
    Tween& OnUpdate(std::function<void()> callback);
    // After every round, the last one included.
    Tween& OnStepComplete(std::function<void()> callback);
    Tween& OnComplete(std::function<void()> callback);
    Tween& OnKill(std::function<void()> callback);

    void Play();
    void Pause();
    void TogglePause();
    // Back to the start (start values shown again), paused.
    void Rewind();
    // Back to the start, delay included, and playing.
    void Restart();
    // Jumps to the end, running the callbacks on the way; an endless loop ends its first round.
    void Complete();
    // Stops it for good; with `complete`, it first jumps to the end.
    void Kill(bool complete = false);

    bool IsActive() const;  // not killed
    bool IsPlaying() const;
    bool IsComplete() const;
    int CompletedLoops() const;
    float Duration(bool includeLoops = true) const;
    const engine::Object* Target() const;
    explicit operator bool() const { return IsActive(); }

    const std::shared_ptr<detail::TweenCore>& Core() const { return core_; }

  protected:
    std::shared_ptr<detail::TweenCore> core_;
};

}  // namespace platform::tween
