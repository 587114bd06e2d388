/*
 * Turns pointer and touch input into taps, drags, pinches and twists on 3D objects. Both gestures
 * test a press with GestureRaycast, first against the UI and then against the object's box, and
 * remember the hold in their own fields from frame to frame. Later frames compare the input with
 * those fields and call the handlers; disabling a gesture drops its hold.
 */
#include "platform/services/Gesture.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "platform/engine/GameObject.h"
#include "platform/engine/Input.h"
#include "platform/engine/Renderer.h"
#include "platform/engine/Time.h"
#include "platform/engine/Transform.h"
#include "platform/ui/EventSystem.h"

namespace platform::services {

// Narrows the stretch of ray inside the box one axis at a time; a miss shows as an empty stretch.
// From z = -5 along +z, a box from -1 to 1 gives 4 to 6, so the result is 4.
std::optional<float> GestureRaycast::Intersect(const engine::Ray& ray, const engine::Bounds& box) {
    // Starting at 0 rules out boxes behind the origin, and gives 0 when the ray starts inside.
    float near = 0.0f;
    float far = std::numeric_limits<float>::max();
    const glm::vec3 lo = box.Min(), hi = box.Max();
    for (int axis = 0; axis < 3; ++axis) {
        const float d = ray.direction[axis];
        const float o = ray.origin[axis];
        // A ray parallel to this pair of faces cannot be divided by d: it misses if it starts
        // outside them, otherwise the axis sets no limit.
        if (std::abs(d) < 1e-9f) {
            if (o < lo[axis] || o > hi[axis]) return std::nullopt;
            continue;
        }
        float t0 = (lo[axis] - o) / d;
        float t1 = (hi[axis] - o) / d;
        if (t0 > t1) std::swap(t0, t1);
        near = std::max(near, t0);
        far = std::min(far, t1);
        if (near > far) return std::nullopt;
    }
    return near;
}

std::optional<engine::Bounds> GestureRaycast::BoundsOf(const engine::GameObject& object) {
    std::optional<engine::Bounds> total;
    for (engine::Renderer* renderer : object.GetComponentsInChildren<engine::Renderer>()) {
        if (!renderer->IsActiveAndEnabled()) continue;
        const engine::Bounds b = renderer->Bounds();
        // Starts from the first box rather than a default one, which would stretch the total to
        // include it.
        if (!total) {
            total = b;
        } else {
            total->Encapsulate(b);
        }
    }
    return total;
}

bool GestureRaycast::Hits(const engine::GameObject& object, glm::vec2 screenPoint,
                          const engine::Camera* camera) {
    if (!camera) camera = engine::Camera::Main();
    if (!camera) return false;
    const auto box = BoundsOf(object);
    if (!box) return false;
    return Intersect(camera->ScreenPointToRay(glm::vec3(screenPoint, 0.0f)), *box).has_value();
}

bool GestureRaycast::IsOverUi(glm::vec2 screenPoint) {
    return ui::EventSystem::Current().RaycastTopmost(screenPoint) != nullptr;
}

// ---------------------------------------------------------------- tap

void TapGesture::Update() {
    using engine::Input;
    if (Input::TouchCount() > 1) {
        pressed_ = false;  // a pinch or twist is no tap
        return;
    }
    const glm::vec2 at = Input::MousePosition();
    if (Input::GetMouseButtonDown(0)) {
        pressed_ = !GestureRaycast::IsOverUi(at) && GestureRaycast::Hits(*GameObject(), at);
        pressAt_ = at;
        pressTime_ = engine::Time::Unscaled();
        state_ = GestureState::Possible;
    }
    // Straying beyond the limit ends the press for good; coming back before the release does not
    // revive it.
    if (pressed_ && Input::GetMouseButton(0) && glm::length(at - pressAt_) > kMaxMovePixels) {
        pressed_ = false;
        state_ = GestureState::Failed;
    }
    if (pressed_ && Input::GetMouseButtonUp(0)) {
        pressed_ = false;
        const bool quick = engine::Time::Unscaled() - pressTime_ <= kMaxSeconds;
        // The distance is tested again because the pointer may have moved in the release frame,
        // when the check above no longer sees the button held.
        if (quick && glm::length(at - pressAt_) <= kMaxMovePixels) {
            state_ = GestureState::Recognized;
            StateUpdated.Invoke("TapGesture", *this);
        } else {
            state_ = GestureState::Failed;
        }
    }
}

void TapGesture::OnDisable() {
    pressed_ = false;
    state_ = GestureState::Possible;
}

// ---------------------------------------------------------------- pan, rotate, scale

void TransformGesture::Pan(glm::vec2 from, glm::vec2 to) {
    const engine::Camera* camera = engine::Camera::Main();
    if (!camera) return;
    engine::Transform* t = Transform();
    const glm::vec3 screen = camera->WorldToScreenPoint(t->Position());
    // An object at or behind the camera plane has no usable depth to drag at.
    if (screen.z <= 0.0f) return;
    // Both points are unprojected at the object's own depth, so the object keeps pace with the
    // pointer whatever its distance.
    const glm::vec3 a = camera->ScreenToWorldPoint(glm::vec3(from, screen.z));
    const glm::vec3 b = camera->ScreenToWorldPoint(glm::vec3(to, screen.z));
    t->SetPosition(t->Position() + (b - a));
}

void TransformGesture::Update() {
    using engine::Input;
    std::vector<engine::Touch> down;
    for (const engine::Touch& touch : Input::Touches()) {
        if (touch.phase != engine::TouchPhase::Ended && touch.phase != engine::TouchPhase::Canceled)
            down.push_back(touch);
    }
    if (down.size() >= 2) {
        dragging_ = false;
        // A finger that has just come down starts a new hold.
        if (down[0].phase == engine::TouchPhase::Began || down[1].phase == engine::TouchPhase::Began)
            twoFingers_ = false;
        // Only the first two touches count; further fingers are ignored.
        const glm::vec2 p0 = down[0].position, p1 = down[1].position;
        const glm::vec2 d = p1 - p0;
        const float distance = glm::length(d);
        const float angle = std::atan2(d.y, d.x);
        if (!twoFingers_) {
            // Two fingers must start on the object (their midpoint) to take hold of it.
            const glm::vec2 mid = (p0 + p1) * 0.5f;
            if (GestureRaycast::IsOverUi(mid) || !GestureRaycast::Hits(*GameObject(), mid)) return;
            twoFingers_ = true;
        } else if (distance > 1e-3f && lastDistance_ > 1e-3f) {
            engine::Transform* t = Transform();
            const float ratio = distance / lastDistance_;
            const glm::vec3 scale = t->LocalScale() * ratio;
            // Clamps x and applies the same correction to y and z, keeping the proportions. With a
            // limit of 5, x = 4 and a ratio of 1.5 give 6, so s is 5/6 and x ends at 5.
            const float s = std::clamp(scale.x, minScale, maxScale) / std::max(1e-6f, scale.x);
            t->SetLocalScale(scale * s);
            // The angle jumps by a full turn at ±pi. Going from 3.1 to -3.1 gives -6.2, which the
            // wrap below corrects to about 0.08 instead of nearly a whole turn back.
            float turn = angle - lastAngle_;
            if (turn > 3.14159265f) turn -= 6.2831853f;
            if (turn < -3.14159265f) turn += 6.2831853f;
            // Screen twist anticlockwise turns the object anticlockwise seen from above.
            t->Rotate(glm::vec3(0.0f, 1.0f, 0.0f), -glm::degrees(turn), engine::Space::Self);
            Transformed.Invoke("TransformGesture", *this);
        }
        // The frame that takes hold only records these; changes are measured from the next frame
        // on, each against the one before.
        lastDistance_ = distance;
        lastAngle_ = angle;
        return;
    }
    // A pinch cleared dragging_, so a finger left down does not drag the object until there is a
    // new press on it.
    twoFingers_ = false;
    const glm::vec2 at = Input::MousePosition();
    if (Input::GetMouseButtonDown(0)) {
        dragging_ = !GestureRaycast::IsOverUi(at) && GestureRaycast::Hits(*GameObject(), at);
        last_ = at;
    } else if (dragging_ && Input::GetMouseButton(0)) {
        // A pointer held still neither moves the object nor calls the handlers.
        if (at != last_) {
            Pan(last_, at);
            Transformed.Invoke("TransformGesture", *this);
        }
        last_ = at;
    }
    if (!Input::GetMouseButton(0)) dragging_ = false;
}

// Without this, enabling the gesture again could resume from an old pointer position or finger
// distance and make the object jump.
void TransformGesture::OnDisable() {
    dragging_ = false;
    twoFingers_ = false;
}

}  // namespace platform::services
