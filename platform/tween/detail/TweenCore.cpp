/*
 * Runs one tween's clock: Advance() adds the frame's time and GoTo() turns the total into a round
 * and a place in it, hands that to Apply(), then runs the callbacks due. A sequence calls GoTo()
 * directly for its children. A callback may kill the tween, so `killed` is tested again before
 * work goes on after one.
 */
#include "platform/tween/detail/TweenCore.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/engine/FrameLoop.h"
#include "platform/engine/GameObject.h"

namespace platform::tween::detail {

void TweenCore::SetTarget(const engine::Object* target) {
    target_ = target;
    targetToken_ = target ? target->Token() : engine::AliveToken();
    targetOwner_ = nullptr;
    if (const auto* component = dynamic_cast<const engine::Component*>(target)) {
        targetOwner_ = component->GameObject();
    }
}

bool TweenCore::Targets(const engine::Object* object) const {
    return object && (target_ == object || targetOwner_ == object);
}

double TweenCore::FullDuration() const {
    return delay + duration * Rounds();
}

void TweenCore::Fire(const std::function<void()>& callback) {
    if (!callback) return;
    const auto copy = callback;  // the callback may replace itself
    engine::RunLogged(copy, "Tween callback");
}

void TweenCore::Advance(double dt) {
    if (killed || !playing || completed) return;
    elapsed += dt;
    GoTo(elapsed);
    if (completed && !killed) {
        playing = false;
        // A child is left alive because its sequence may play it again.
        if (autoKill && !nested) Kill(true);
    }
}

void TweenCore::GoTo(double position) {
    if (killed) return;
    const double p = position - delay;
    if (p < -kEpsilon) {
        // Before the start: shows the start values if they were shown past it before.
        if (captured && lastPosition - delay > 0.0) Apply(0.0, 0, true);
        lastPosition = position;
        completed = false;
        completedLoops = 0;
        return;
    }
    // `captured` outlives a reset while `startFired` does not: a restart runs OnStart again but
    // goes from the start value first read.
    if (!captured) {
        captured = true;
        Capture();
    }
    if (!startFired) {
        startFired = true;
        Fire(onStart);
        if (killed) return;
    }

    const bool yoyo = loopType == LoopType::Yoyo;
    bool done = false;
    int loop = 0;
    double local = 0.0;
    int rounds = 0;
    // Handled apart, since the division below needs a length.
    if (duration <= kEpsilon) {
        done = true;
        rounds = Rounds();
        loop = rounds - 1;
        local = duration;
    } else if (!Endless() && p >= duration * loops - kEpsilon) {
        done = true;
        rounds = loops;
        loop = loops - 1;
        local = duration;
    } else {
        // With rounds of 2, p = 3.5 gives round 1 and place 1.5, which a yoyo shows as 0.5. The
        // tolerance counts a p just short of a boundary as the next round, and the clamp lifts the
        // slightly negative place to 0. The cap keeps the cast to int in range.
        const double count = std::floor((std::max(p, 0.0) + kEpsilon) / duration);
        loop = static_cast<int>(std::min(count, static_cast<double>(std::numeric_limits<int>::max() - 1)));
        local = std::clamp(p - count * duration, 0.0, duration);
        rounds = loop;
    }
    const bool forward = !yoyo || loop % 2 == 0;
    Apply(forward ? local : duration - local, loop, forward);
    if (killed) return;
    lastPosition = position;

    // One long step can pass several rounds: going from 1 to 3 done, this runs twice. Moving back
    // lowers the count without calls.
    for (int i = completedLoops; i < rounds; ++i) {
        Fire(onStepComplete);
        if (killed) return;
    }
    completedLoops = rounds;
    Fire(onUpdate);
    if (killed) return;
    if (done && !completed) {
        completed = true;
        Fire(onComplete);
    } else if (!done) {
        completed = false;
    }
}

void TweenCore::Play() {
    // A completed tween stays stopped here; Restart() is the way to play it again.
    if (!killed && !completed) playing = true;
}

void TweenCore::Pause() {
    playing = false;
}

void TweenCore::ResetToStart() {
    RewindContent();
    elapsed = 0.0;
    lastPosition = 0.0;
    completed = false;
    completedLoops = 0;
    startFired = false;
}

void TweenCore::RewindContent() {
    if (captured) Apply(0.0, 0, true);
}

void TweenCore::Rewind() {
    if (killed) return;
    ResetToStart();
    playing = false;
}

void TweenCore::Restart() {
    if (killed) return;
    ResetToStart();
    playing = true;
}

void TweenCore::Finish() {
    if (Endless()) {
        // An endless loop has no last round: end on the forward end of the first.
        if (!captured) {
            captured = true;
            Capture();
        }
        if (!startFired) {
            startFired = true;
            Fire(onStart);
            if (killed) return;
        }
        Apply(duration, 0, true);
        if (killed) return;
        Fire(onUpdate);
        if (killed) return;
        completed = true;
        Fire(onComplete);
    } else {
        elapsed = std::max(elapsed, FullDuration());
        // Landing exactly on the end makes GoTo() run the step callbacks still due and then
        // OnComplete.
        GoTo(FullDuration());
    }
}

void TweenCore::Complete() {
    if (killed || completed) return;
    Finish();
    if (killed) return;
    playing = false;
    if (autoKill && !nested) Kill(true);
}

void TweenCore::Kill(bool withCallbacks) {
    if (killed) return;
    // Set before OnKill runs, so a callback that kills again returns at once.
    killed = true;
    playing = false;
    if (withCallbacks) Fire(onKill);
    KillContent();
    // Frees what the callbacks captured; one holding a handle to its own tween would otherwise
    // keep the core alive.
    onStart = onUpdate = onStepComplete = onComplete = onKill = nullptr;
}

}  // namespace platform::tween::detail
