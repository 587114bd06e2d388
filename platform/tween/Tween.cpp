/*
 * Forwards calls on the handle to the shared core, where the state lives, so copies of a handle
 * act on one tween. An empty handle skips the call or answers with zero, false or null. Setters
 * write to the core and return the handle for chaining; the playback rules are kept by the core.
 */
#include "platform/tween/Tween.h"

#include <algorithm>

#include "platform/tween/detail/TweenCore.h"

namespace platform::tween {

Tween& Tween::SetEase(Ease ease) {
    if (core_) core_->ease = ease;
    return *this;
}

Tween& Tween::SetEase(Ease ease, float overshoot) {
    if (core_) {
        core_->ease = ease;
        core_->overshoot = overshoot;
    }
    return *this;
}

Tween& Tween::SetDelay(float seconds) {
    if (core_) core_->delay = std::max(0.0, static_cast<double>(seconds));
    return *this;
}

Tween& Tween::SetLoops(int loops, LoopType type) {
    if (core_) {
        // A negative count means endless and 0 becomes one round: -3 gives -1, 0 gives 1, 4 stays
        // 4.
        core_->loops = loops < 0 ? -1 : std::max(loops, 1);
        core_->loopType = type;
    }
    return *this;
}

Tween& Tween::SetUpdate(UpdateType type) {
    if (core_) core_->updateType = type;
    return *this;
}

Tween& Tween::SetAutoKill(bool autoKill) {
    if (core_) core_->autoKill = autoKill;
    return *this;
}

Tween& Tween::SetTarget(const engine::Object* target) {
    if (core_) core_->SetTarget(target);
    return *this;
}

Tween& Tween::SetId(std::string id) {
    if (core_) core_->id = std::move(id);
    return *this;
}

// Killing a tween empties its callbacks; one stored afterwards would never run, yet keep what it
// captured alive.
Tween& Tween::OnStart(std::function<void()> callback) {
    if (core_ && !core_->killed) core_->onStart = std::move(callback);
    return *this;
}

Tween& Tween::OnUpdate(std::function<void()> callback) {
    if (core_ && !core_->killed) core_->onUpdate = std::move(callback);
    return *this;
}

Tween& Tween::OnStepComplete(std::function<void()> callback) {
    if (core_ && !core_->killed) core_->onStepComplete = std::move(callback);
    return *this;
}

Tween& Tween::OnComplete(std::function<void()> callback) {
    if (core_ && !core_->killed) core_->onComplete = std::move(callback);
    return *this;
}

Tween& Tween::OnKill(std::function<void()> callback) {
    if (core_ && !core_->killed) core_->onKill = std::move(callback);
    return *this;
}

void Tween::Play() {
    if (core_) core_->Play();
}

void Tween::Pause() {
    if (core_) core_->Pause();
}

void Tween::TogglePause() {
    if (!core_) return;
    if (core_->playing) {
        core_->Pause();
    } else {
        core_->Play();
    }
}

void Tween::Rewind() {
    if (core_) core_->Rewind();
}

void Tween::Restart() {
    if (core_) core_->Restart();
}

void Tween::Complete() {
    if (core_) core_->Complete();
}

void Tween::Kill(bool complete) {
    if (!core_ || core_->killed) return;
    // This may already kill the tween through autoKill; the next call then returns at once, so
    // OnKill runs once.
    if (complete) core_->Complete();
    core_->Kill(true);
}

bool Tween::IsActive() const {
    return core_ && !core_->killed;
}
bool Tween::IsPlaying() const {
    return IsActive() && core_->playing;
}
// Stays true after the automatic kill, when IsActive() is already false.
bool Tween::IsComplete() const {
    return core_ && core_->completed;
}
int Tween::CompletedLoops() const {
    return core_ ? core_->completedLoops : 0;
}

// Leaves the delay out, unlike the core's FullDuration().
float Tween::Duration(bool includeLoops) const {
    if (!core_) return 0.0f;
    return static_cast<float>(includeLoops ? core_->duration * core_->Rounds() : core_->duration);
}

const engine::Object* Tween::Target() const {
    return core_ ? core_->Target() : nullptr;
}

}  // namespace platform::tween
