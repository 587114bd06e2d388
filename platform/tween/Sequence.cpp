/*
 * Builds a timeline on the shared core through chainable calls. The placing calls pass through
 * Timeline(), which hands out the core only while the sequence is alive and has not started, so a
 * late call changes nothing and the chain still goes on. The settings skip that check: they
 * forward to the base class and return the derived type.
 */
#include "platform/tween/Sequence.h"

#include "platform/engine/Log.h"
#include "platform/tween/detail/SequenceCore.h"

namespace platform::tween {

// Converting to a pointer to the base core needs the full SequenceCore type, which the header only
// declares.
Sequence::Sequence(std::shared_ptr<detail::SequenceCore> core) : Tween(std::move(core)) {}

// The downcast holds because the constructor accepts no other kind of core. A killed or empty
// handle gives null quietly.
detail::SequenceCore* Sequence::Timeline() const {
    if (!core_ || core_->killed) return nullptr;
    if (core_->captured) {
        engine::Log::Warning("Sequence: it has started already; build it before it starts");
        return nullptr;
    }
    return static_cast<detail::SequenceCore*>(core_.get());
}

Sequence& Sequence::Append(const Tween& tween) {
    if (auto* timeline = Timeline()) timeline->Insert(timeline->duration, tween.Core());
    return *this;
}

// With A of 1 s appended, an interval of 0.5 and then B appended, B starts at 1.5 and so does a
// joined C. An interval does not move the last start: joining right after it would go back to A's
// start at 0.
Sequence& Sequence::Join(const Tween& tween) {
    if (auto* timeline = Timeline()) timeline->Insert(timeline->LastStart(), tween.Core());
    return *this;
}

Sequence& Sequence::Insert(float atSeconds, const Tween& tween) {
    if (auto* timeline = Timeline()) timeline->Insert(atSeconds, tween.Core());
    return *this;
}

Sequence& Sequence::AppendInterval(float seconds) {
    if (auto* timeline = Timeline()) timeline->AppendInterval(seconds);
    return *this;
}

Sequence& Sequence::AppendCallback(std::function<void()> callback) {
    if (auto* timeline = Timeline()) timeline->InsertCallback(timeline->duration, std::move(callback));
    return *this;
}

Sequence& Sequence::InsertCallback(float atSeconds, std::function<void()> callback) {
    if (auto* timeline = Timeline()) timeline->InsertCallback(atSeconds, std::move(callback));
    return *this;
}

Sequence& Sequence::SetDelay(float seconds) {
    Tween::SetDelay(seconds);
    return *this;
}
Sequence& Sequence::SetLoops(int loops, LoopType type) {
    Tween::SetLoops(loops, type);
    return *this;
}
Sequence& Sequence::SetUpdate(UpdateType type) {
    Tween::SetUpdate(type);
    return *this;
}
Sequence& Sequence::SetUpdate(bool ignoreTimeScale) {
    Tween::SetUpdate(ignoreTimeScale);
    return *this;
}
Sequence& Sequence::SetAutoKill(bool autoKill) {
    Tween::SetAutoKill(autoKill);
    return *this;
}
Sequence& Sequence::SetTarget(const engine::Object* target) {
    Tween::SetTarget(target);
    return *this;
}
Sequence& Sequence::SetId(std::string id) {
    Tween::SetId(std::move(id));
    return *this;
}
Sequence& Sequence::OnStart(std::function<void()> callback) {
    Tween::OnStart(std::move(callback));
    return *this;
}
Sequence& Sequence::OnUpdate(std::function<void()> callback) {
    Tween::OnUpdate(std::move(callback));
    return *this;
}
Sequence& Sequence::OnStepComplete(std::function<void()> callback) {
    Tween::OnStepComplete(std::move(callback));
    return *this;
}
Sequence& Sequence::OnComplete(std::function<void()> callback) {
    Tween::OnComplete(std::move(callback));
    return *this;
}
Sequence& Sequence::OnKill(std::function<void()> callback) {
    Tween::OnKill(std::move(callback));
    return *this;
}

}  // namespace platform::tween
