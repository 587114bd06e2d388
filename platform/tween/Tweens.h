#pragma once

#include <functional>
#include <glm/gtc/quaternion.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>
#include <string_view>

#include "platform/engine/Color.h"
#include "platform/engine/Object.h"
#include "platform/engine/Transform.h"
#include "platform/tween/Ease.h"
#include "platform/tween/Sequence.h"
#include "platform/tween/Tween.h"
#include "platform/tween/UpdateType.h"

namespace platform::tween {

// Making and finding tweens. Tweens run in the frame loop's Tweens phase, in creation order, each
// on its own clock (scaled by default); a frame's time reaches a tween only from the frame after
// the one it was made in (a tween made during a frame starts in that frame's Tweens phase with no
// time passed). Several tweens may drive one value; the one made later writes last and wins.
// Main thread only. A loop reset kills every tween.
class Tweens {
  public:
    // The ease of a tween that sets none.
    static constexpr Ease kDefaultEase = Ease::OutQuad;

    // Transform tweens target their transform; a missing transform gives an empty handle.
    static Tween Scale(engine::Transform* transform, glm::vec3 to, float duration);
    static Tween Scale(engine::Transform* transform, float to, float duration);
    static Tween Move(engine::Transform* transform, glm::vec3 worldTo, float duration);
    static Tween LocalMove(engine::Transform* transform, glm::vec3 to, float duration);
    // To the local rotation of these Euler angles (degrees), turning the shorter way.
    static Tween LocalRotate(engine::Transform* transform, glm::vec3 eulerDegrees, float duration);
    // Turns the transform's forward toward `worldPoint` with up near `worldUp`; the end rotation
    // is fixed when the tween starts.
    static Tween LookAt(engine::Transform* transform, glm::vec3 worldPoint, float duration,
                        glm::vec3 worldUp = {0.0f, 1.0f, 0.0f});

    // Value tweens from the getter's value when the tween starts. They have no target: give one
    // with SetTarget when the setter touches an object that may be destroyed.
    static Tween To(std::function<float()> get, std::function<void(float)> set, float to, float duration);
    static Tween To(std::function<glm::vec2()> get, std::function<void(glm::vec2)> set, glm::vec2 to,
                    float duration);
    static Tween To(std::function<glm::vec3()> get, std::function<void(glm::vec3)> set, glm::vec3 to,
                    float duration);
    static Tween To(std::function<glm::vec4()> get, std::function<void(glm::vec4)> set, glm::vec4 to,
                    float duration);
    static Tween To(std::function<engine::Color()> get, std::function<void(engine::Color)> set,
                    engine::Color to, float duration);
    // An opacity through its getter and setter (canvas groups, sprite alpha).
    static Tween Fade(std::function<float()> getAlpha, std::function<void(float)> setAlpha, float to,
                      float duration);
    // The alpha of a colour only; the other channels are left as they are.
    static Tween FadeColor(std::function<engine::Color()> get, std::function<void(engine::Color)> set,
                           float to, float duration);

    static Sequence NewSequence();
    // Runs `callback` once `delay` seconds have passed on `clock`. The handle can kill it.
    static Tween DelayedCall(float delay, std::function<void()> callback, UpdateType clock);

    // Kills the standalone tweens whose target is `target` (or, for a scene object, one of its
    // components); with `complete` they jump to their end first. Returns how many.
    static int Kill(const engine::Object* target, bool complete = false);
    static int Kill(std::string_view id, bool complete = false);
    static int KillAll(bool complete = false);
    static bool IsTweening(const engine::Object* target);
    static int ActiveCount();

    // The loop's tween step, with each clock's time since the last one.
    static void Update(double scaledDelta, double unscaledDelta, double realDelta);
};

}  // namespace platform::tween
