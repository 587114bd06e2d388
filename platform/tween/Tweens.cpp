/*
 * Makes tweens and finds running ones. A value or transform animation comes down to a getter, a
 * setter, an end value and a mixing function, packed into a core by MakeValue or MakeTransform;
 * Start then gives it a duration, ease and target and registers it. Sequences are registered
 * without Start. After that the kill and query calls reach the tweens through TweenManager, and
 * Update() passes it each frame's times.
 */
#include "platform/tween/Tweens.h"

#include <cmath>
#include <memory>

#include "platform/engine/Log.h"
#include "platform/tween/detail/SequenceCore.h"
#include "platform/tween/detail/TweenManager.h"
#include "platform/tween/detail/TweenerCore.h"

namespace platform::tween {
namespace {

using detail::TweenCore;
using detail::TweenerCore;
using detail::TweenManager;
using engine::Handle;
using engine::Transform;

// Does not clamp f, so an ease that overshoots carries through: from 0 to 10 at 1.1 gives 11.
template <class T>
T Lerp(const T& from, const T& to, float f) {
    return from + (to - from) * f;
}

engine::Color LerpColor(const engine::Color& from, const engine::Color& to, float f) {
    return engine::Color::LerpUnclamped(from, to, f);
}

// Along the shorter arc; fractions outside 0..1 (back and elastic eases) carry on past the ends.
glm::quat Slerp(const glm::quat& from, const glm::quat& to, float f) {
    // The turn is expressed in the frame of `from`, which is why it is multiplied on the right at
    // the end. From no rotation to 90 degrees about Y, f = 0.5 gives 45 degrees and f = 1.1 gives
    // 99.
    glm::quat delta = glm::inverse(from) * to;
    // A quaternion and its negative are the same rotation; the one with positive w has the smaller
    // angle. With w = -0.5 the turn would be 240 degrees, with 0.5 it is 120 the other way.
    if (delta.w < 0.0f) delta = -delta;
    // Rounding can push w just above 1, where acos gives NaN.
    const float w = std::fmin(delta.w, 1.0f);
    const float angle = 2.0f * std::acos(w);
    const float s = std::sqrt(std::fmax(0.0f, 1.0f - w * w));
    // s is the sine of half the angle. Near zero the two rotations agree and there is no axis to
    // divide out.
    if (s < 1e-6f) return glm::normalize(from);
    const glm::vec3 axis = glm::vec3(delta.x, delta.y, delta.z) / s;
    return glm::normalize(from * glm::angleAxis(angle * f, axis));
}

template <class T>
Tween Start(std::shared_ptr<TweenerCore<T>> core, float duration, const engine::Object* target) {
    // A negative duration becomes 0, and so does NaN, since fmax returns its other argument.
    core->duration = std::fmax(0.0f, duration);
    core->ease = Tweens::kDefaultEase;
    core->SetTarget(target);
    TweenManager::Register(core);
    return Tween(std::move(core));
}

template <class T, class Get, class Set>
Tween MakeValue(Get get, Set set, T to, float duration, typename TweenerCore<T>::Mix mix) {
    auto core = std::make_shared<TweenerCore<T>>(
        std::move(get), [set = std::move(set)](const T& v) { set(v); }, to, mix);
    return Start(std::move(core), duration, nullptr);
}

bool Missing(const Transform* transform) {
    if (transform && transform->IsAlive()) return false;
    engine::Log::Warning("Tween: the transform to animate is missing");
    return true;
}

template <class T>
Tween MakeTransform(Transform* transform, T (Transform::*get)() const, void (Transform::*set)(T), T to,
                    float duration, typename TweenerCore<T>::Mix mix) {
    if (Missing(transform)) return Tween();
    // The functions keep a handle and test it on every call, since the transform can be destroyed
    // after the tween is made: the getter then gives T{} and the setter does nothing.
    const Handle<Transform> handle(transform);
    auto core =
        std::make_shared<TweenerCore<T>>([handle, get]() { return handle ? (handle.Get()->*get)() : T{}; },
                                         [handle, set](const T& value) {
                                             if (handle) (handle.Get()->*set)(value);
                                         },
                                         to, mix);
    return Start(std::move(core), duration, transform);
}

}  // namespace

Tween Tweens::Scale(Transform* transform, glm::vec3 to, float duration) {
    return MakeTransform<glm::vec3>(transform, &Transform::LocalScale, &Transform::SetLocalScale, to,
                                    duration, &Lerp<glm::vec3>);
}

Tween Tweens::Scale(Transform* transform, float to, float duration) {
    return Scale(transform, glm::vec3(to), duration);
}

Tween Tweens::Move(Transform* transform, glm::vec3 worldTo, float duration) {
    return MakeTransform<glm::vec3>(transform, &Transform::Position, &Transform::SetPosition, worldTo,
                                    duration, &Lerp<glm::vec3>);
}

Tween Tweens::LocalMove(Transform* transform, glm::vec3 to, float duration) {
    return MakeTransform<glm::vec3>(transform, &Transform::LocalPosition, &Transform::SetLocalPosition, to,
                                    duration, &Lerp<glm::vec3>);
}

// The angles become one rotation before the tween begins, so full turns are lost: from zero, 270
// degrees about one axis turns 90 the other way and 360 does not turn.
Tween Tweens::LocalRotate(Transform* transform, glm::vec3 eulerDegrees, float duration) {
    return MakeTransform<glm::quat>(transform, &Transform::LocalRotation, &Transform::SetLocalRotation,
                                    Transform::EulerToQuaternion(eulerDegrees), duration, &Slerp);
}

// The end passed to MakeTransform is the identity; the function given to SetResolveEnd works out
// the real one from the start rotation. The cast holds because MakeTransform<glm::quat> makes
// exactly that core.
Tween Tweens::LookAt(Transform* transform, glm::vec3 worldPoint, float duration, glm::vec3 worldUp) {
    Tween tween = MakeTransform<glm::quat>(transform, &Transform::Rotation, &Transform::SetRotation,
                                           glm::quat(1.0f, 0.0f, 0.0f, 0.0f), duration, &Slerp);
    if (!tween) return tween;
    const Handle<Transform> handle(transform);
    // The transform's own look-at gives the end rotation, so both agree on the axes.
    static_cast<TweenerCore<glm::quat>*>(tween.Core().get())
        ->SetResolveEnd([handle, worldPoint, worldUp](const glm::quat& start) {
            Transform* t = handle.Get();
            if (!t) return start;
            // Turns the transform for real to read the resulting rotation, so the start has to be
            // put back before returning.
            t->LookAt(worldPoint, worldUp);
            const glm::quat end = t->Rotation();
            t->SetRotation(start);
            return end;
        });
    return tween;
}

Tween Tweens::To(std::function<float()> get, std::function<void(float)> set, float to, float duration) {
    return MakeValue<float>(std::move(get), std::move(set), to, duration, &Lerp<float>);
}

Tween Tweens::To(std::function<glm::vec2()> get, std::function<void(glm::vec2)> set, glm::vec2 to,
                 float duration) {
    return MakeValue<glm::vec2>(std::move(get), std::move(set), to, duration, &Lerp<glm::vec2>);
}

Tween Tweens::To(std::function<glm::vec3()> get, std::function<void(glm::vec3)> set, glm::vec3 to,
                 float duration) {
    return MakeValue<glm::vec3>(std::move(get), std::move(set), to, duration, &Lerp<glm::vec3>);
}

Tween Tweens::To(std::function<glm::vec4()> get, std::function<void(glm::vec4)> set, glm::vec4 to,
                 float duration) {
    return MakeValue<glm::vec4>(std::move(get), std::move(set), to, duration, &Lerp<glm::vec4>);
}

Tween Tweens::To(std::function<engine::Color()> get, std::function<void(engine::Color)> set, engine::Color to,
                 float duration) {
    return MakeValue<engine::Color>(std::move(get), std::move(set), to, duration, &LerpColor);
}

Tween Tweens::Fade(std::function<float()> getAlpha, std::function<void(float)> setAlpha, float to,
                   float duration) {
    return To(std::move(getAlpha), std::move(setAlpha), to, duration);
}

Tween Tweens::FadeColor(std::function<engine::Color()> get, std::function<void(engine::Color)> set, float to,
                        float duration) {
    // Tween the alpha alone and read the other channels fresh at every step.
    auto getAlpha = [get]() { return get ? get().a : 0.0f; };
    // Both lambdas need the getter, so it is copied into each. An empty getter reads as alpha 0,
    // and with either function empty nothing is written.
    auto setAlpha = [get, set](float alpha) {
        if (!get || !set) return;
        engine::Color c = get();
        c.a = alpha;
        set(c);
    };
    return To(std::move(getAlpha), std::move(setAlpha), to, duration);
}

Sequence Tweens::NewSequence() {
    auto core = std::make_shared<detail::SequenceCore>();
    // The sequence is registered while still empty, so its elements must be placed before the next
    // tween step starts it.
    TweenManager::Register(core);
    return Sequence(std::move(core));
}

// The interval sets the length to `delay` and the callback sits right at that end: with 2 it fires
// at 2 s. A zero or negative delay adds no length, and the callback fires on the first tween step.
Tween Tweens::DelayedCall(float delay, std::function<void()> callback, UpdateType clock) {
    return NewSequence().AppendInterval(delay).AppendCallback(std::move(callback)).SetUpdate(clock);
}

// A null target matches nothing and gives 0. A tween that Complete() has already killed is still
// counted, once.
int Tweens::Kill(const engine::Object* target, bool complete) {
    int count = 0;
    TweenManager::ForEach([&](TweenCore& tween) {
        if (!tween.Targets(target)) return;
        if (complete) tween.Complete();
        tween.Kill(true);
        ++count;
    });
    return count;
}

int Tweens::Kill(std::string_view id, bool complete) {
    int count = 0;
    TweenManager::ForEach([&](TweenCore& tween) {
        if (tween.id != id) return;
        if (complete) tween.Complete();
        tween.Kill(true);
        ++count;
    });
    return count;
}

int Tweens::KillAll(bool complete) {
    int count = 0;
    TweenManager::ForEach([&](TweenCore& tween) {
        if (complete) tween.Complete();
        tween.Kill(true);
        ++count;
    });
    return count;
}

// A paused tween does not count; one still waiting out its delay does.
bool Tweens::IsTweening(const engine::Object* target) {
    bool found = false;
    TweenManager::ForEach([&](TweenCore& tween) {
        if (tween.Targets(target) && tween.playing) found = true;
    });
    return found;
}

int Tweens::ActiveCount() {
    return TweenManager::ActiveCount();
}

void Tweens::Update(double scaledDelta, double unscaledDelta, double realDelta) {
    TweenManager::Update(scaledDelta, unscaledDelta, realDelta);
}

}  // namespace platform::tween
