/*
 * Scrolls a content rectangle behind a viewport by drags, by coasting after a release and by
 * normalized positions. Bounds and pointer positions are all brought into the viewport's local
 * space, where they can be compared. Drags and coasting pass through ClampOffset, and every route
 * ends in MoveContent, which shifts the content and reports the new position. Drag events gather
 * each frame's movement, and LateUpdate turns it into the velocity that carries on after the
 * release.
 */
#include "platform/ui/ScrollRect.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/Time.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"

namespace platform::ui {
namespace {

// In viewport units per second; slower coasting on an axis is cut to zero, as the decay alone
// would hardly ever end.
constexpr float kStopSpeed = 1.0f;

}  // namespace

RectTransform* ScrollRect::Viewport() const {
    if (RectTransform* viewport = viewport_.Get()) return viewport;
    return dynamic_cast<RectTransform*>(Transform());
}

ScrollRect::Bounds ScrollRect::ViewBounds() const {
    RectTransform* viewport = Viewport();
    if (!viewport) return {};
    const engine::Rect r = viewport->GetRect();
    return {{r.XMin(), r.YMin()}, {r.XMax(), r.YMax()}};
}

ScrollRect::Bounds ScrollRect::ContentBounds() const {
    RectTransform* content = content_.Get();
    RectTransform* viewport = Viewport();
    if (!content || !viewport) return {};
    // Inverted infinite bounds let the first corner set both ends. Taking all four corners gives
    // the enclosing box even when the content is rotated or scaled.
    Bounds bounds{glm::vec2(INFINITY), glm::vec2(-INFINITY)};
    for (const glm::vec3& corner : content->GetWorldCorners()) {
        const glm::vec2 p(viewport->InverseTransformPoint(corner));
        bounds.min = glm::min(bounds.min, p);
        bounds.max = glm::max(bounds.max, p);
    }
    return bounds;
}

glm::vec2 ScrollRect::NormalizedPosition() const {
    const Bounds view = ViewBounds();
    const Bounds content = ContentBounds();
    glm::vec2 result{0.0f};
    for (int axis = 0; axis < 2; ++axis) {
        const float hidden = content.Size()[axis] - view.Size()[axis];
        if (hidden <= 0.0f) {
            result[axis] = view.min[axis] > content.min[axis] ? 1.0f : 0.0f;
        } else {
            // 0 shows the content's left or bottom edge, 1 its right or top. With the view at 0 to
            // 100 and content at -50 to 250, 200 units are hidden and the result is 50 / 200 =
            // 0.25.
            result[axis] = (view.min[axis] - content.min[axis]) / hidden;
        }
    }
    return result;
}

void ScrollRect::SetAxis(int axis, float value) {
    const Bounds view = ViewBounds();
    const Bounds content = ContentBounds();
    const float hidden = content.Size()[axis] - view.Size()[axis];
    // Content that fits has no range to scroll over, so it stays where it is.
    if (hidden <= 0.0f || !std::isfinite(value)) return;
    glm::vec2 delta{0.0f};
    // Reverses NormalizedPosition: in the same example a value of 0.5 wants the content's lower
    // edge at -100, which is a move of -50.
    delta[axis] = (view.min[axis] - value * hidden) - content.min[axis];
    MoveContent(delta);
}

void ScrollRect::SetNormalizedPosition(glm::vec2 position) {
    // Each axis reads the bounds afresh and reports its own move.
    SetAxis(0, position.x);
    SetAxis(1, position.y);
}

void ScrollRect::SetHorizontalNormalizedPosition(float x) {
    SetAxis(0, x);
}

void ScrollRect::SetVerticalNormalizedPosition(float y) {
    SetAxis(1, y);
}

void ScrollRect::MoveContent(glm::vec2 delta) {
    RectTransform* content = content_.Get();
    RectTransform* viewport = Viewport();
    if (!content || !viewport || (delta.x == 0.0f && delta.y == 0.0f)) return;
    // The move goes from viewport space through world space into the space of the content's
    // parent, where its local position is measured.
    glm::vec3 move = viewport->TransformVector({delta.x, delta.y, 0.0f});
    if (engine::Transform* parent = content->Parent()) move = parent->InverseTransformVector(move);
    content->SetLocalPosition(content->LocalPosition() + move);
    valueChanged_.OnNext(NormalizedPosition());
}

glm::vec2 ScrollRect::ClampOffset(glm::vec2 delta) const {
    if (!horizontal_) delta.x = 0.0f;
    if (!vertical_) delta.y = 0.0f;
    if (movementType_ == MovementType::Unrestricted) return delta;
    const Bounds view = ViewBounds();
    const Bounds content = ContentBounds();
    for (int axis = 0; axis < 2; ++axis) {
        if (content.Size()[axis] <= view.Size()[axis]) {
            delta[axis] = 0.0f;
            continue;
        }
        // With the view at 0 to 100 and content at -50 to 250, a move may range from -150 to 50.
        // The size check above keeps the lower limit below the upper one, as std::clamp requires.
        delta[axis] =
            std::clamp(delta[axis], view.max[axis] - content.max[axis], view.min[axis] - content.min[axis]);
    }
    return delta;
}

glm::vec2 ScrollRect::PointerInViewport(glm::vec2 screenPoint) const {
    RectTransform* viewport = Viewport();
    Canvas* canvas = Canvas::Of(*this);
    if (!viewport || !canvas) return screenPoint;
    return glm::vec2(viewport->InverseTransformPoint(canvas->RootCanvas()->ScreenToWorldPoint(screenPoint)));
}

void ScrollRect::OnInitializePotentialDrag(const PointerEventData& /*event*/) {
    // A press stops content that is still coasting, even if no drag follows.
    StopMovement();
}

void ScrollRect::OnBeginDrag(const PointerEventData& event) {
    dragging_ = true;
    StopMovement();
    pointerStart_ = PointerInViewport(event.position);
    lastPointer_ = pointerStart_;
    movedThisFrame_ = {0.0f, 0.0f};
}

void ScrollRect::OnDrag(const PointerEventData& event) {
    if (!dragging_) return;
    const glm::vec2 pointer = PointerInViewport(event.position);
    const glm::vec2 delta = ClampOffset(pointer - lastPointer_);
    // Follows the pointer even where the move was clamped, so the content answers at once when the
    // pointer turns back from an edge.
    lastPointer_ = pointer;
    movedThisFrame_ += delta;
    MoveContent(delta);
}

void ScrollRect::OnEndDrag(const PointerEventData& /*event*/) {
    dragging_ = false;
    if (!inertia_) StopMovement();
}

void ScrollRect::LateUpdate() {
    const float dt = engine::Time::UnscaledDeltaTime();
    if (dt <= 0.0f) return;
    if (dragging_) {
        if (inertia_) {
            const glm::vec2 speed = movedThisFrame_ / dt;
            // Blends towards the frame's speed, so one uneven frame does not set the throw: at
            // 0.02 s the weight is 0.2, taking 0 to 100 for a speed of 500. Holding the pointer
            // still lets the velocity fade.
            velocity_ += (speed - velocity_) * std::min(dt * 10.0f, 1.0f);
        }
        movedThisFrame_ = {0.0f, 0.0f};
        return;
    }
    if (velocity_ == glm::vec2(0.0f)) return;
    // The rate is the share of speed left after one second, whatever the frame rate: 0.25 over
    // half a second halves it.
    velocity_ *= std::pow(decelerationRate_, dt);
    for (int axis = 0; axis < 2; ++axis) {
        if (std::abs(velocity_[axis]) < kStopSpeed) velocity_[axis] = 0.0f;
    }
    const glm::vec2 wanted = velocity_ * dt;
    const glm::vec2 allowed = ClampOffset(wanted);
    for (int axis = 0; axis < 2; ++axis) {
        if (allowed[axis] != wanted[axis]) velocity_[axis] = 0.0f;  // stopped at an edge
    }
    MoveContent(allowed);
}

}  // namespace platform::ui
