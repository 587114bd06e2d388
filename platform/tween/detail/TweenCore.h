#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/engine/Object.h"
#include "platform/tween/Ease.h"
#include "platform/tween/LoopType.h"
#include "platform/tween/UpdateType.h"

namespace platform::tween::detail {

// The shared state behind a Tween handle: timing, loops, callbacks and the play state.
// Subclasses say what a point of the timeline looks like (a value, or a sequence's children).
class TweenCore {
  public:
    // Frame steps add up with rounding error; a tween of n steps must end after n steps.
    static constexpr double kEpsilon = 1e-6;

    TweenCore() = default;
    TweenCore(const TweenCore&) = delete;
    TweenCore& operator=(const TweenCore&) = delete;
    virtual ~TweenCore() = default;

    // Settings.
    double duration = 0.0;
    double delay = 0.0;
    int loops = 1;  // -1: endless
    LoopType loopType = LoopType::Restart;
    Ease ease = Ease::OutQuad;
    float overshoot = kDefaultOvershoot;
    UpdateType updateType = UpdateType::Scaled;
    bool autoKill = true;
    std::string id;
    std::function<void()> onStart, onUpdate, onStepComplete, onComplete, onKill;

    // Play state.
    bool killed = false;
    bool playing = true;
    bool nested = false;    // driven by a sequence, not by the frame loop
    bool captured = false;  // start values taken
    bool startFired = false;
    bool completed = false;
    double elapsed = 0.0;  // of the current play, delay included
    double lastPosition = 0.0;
    int completedLoops = 0;
    std::int64_t skipFrame = -1;  // made during this frame: no time has passed for it yet

    void SetTarget(const engine::Object* target);
    const engine::Object* Target() const { return target_; }
    bool TargetAlive() const { return !target_ || targetToken_.Alive(); }
    // The target itself, or for a component target, its scene object. Compared, never dereferenced.
    bool Targets(const engine::Object* object) const;

    bool Endless() const { return loops < 0 && duration > kEpsilon; }
    int Rounds() const { return loops < 0 ? 1 : loops; }
    double FullDuration() const;  // delay included; for endless tweens one round

    // A frame's time on the tween's own clock (standalone tweens only).
    void Advance(double dt);
    // Shows the point `position` seconds into the play, delay included, firing the callbacks
    // crossed on the way. Sequences drive their children through it.
    void GoTo(double position);

    void Play();
    void Pause();
    void Rewind();
    void Restart();
    void Complete();
    // Stops for good; with callbacks, OnKill runs. Callbacks are dropped so that handles they
    // captured are released.
    void Kill(bool withCallbacks);

    // Back to the start values without touching the play state (sequences rewinding children).
    void ResetToStart();

  protected:
    virtual void Capture() {}
    // Shows `local` seconds into round `loop` (already turned round for a backward round).
    virtual void Apply(double local, int loop, bool forward) = 0;
    virtual void RewindContent();
    virtual void KillContent() {}

    void Fire(const std::function<void()>& callback);

  private:
    void Finish();

    const engine::Object* target_ = nullptr;
    const engine::Object* targetOwner_ = nullptr;
    engine::AliveToken targetToken_;
};

}  // namespace platform::tween::detail
