#pragma once

#include <glm/vec2.hpp>

#include "platform/engine/Behaviour.h"
#include "platform/engine/Object.h"
#include "platform/rx/Observable.h"
#include "platform/ui/EventHandlers.h"
#include "platform/ui/RectTransform.h"

namespace platform::ui {

// A view that scrolls its content inside a viewport, dragged by the pointer, with inertia after
// release. The normalized position is (x, y), each 0..1: 0 shows the content's left or lower
// edge, 1 its right or upper edge; on an axis where the content is no larger than the viewport,
// setting it changes nothing. Clamped movement keeps the viewport covered while dragging.
class ScrollRect : public engine::Behaviour,
                   public IInitializePotentialDragHandler,
                   public IBeginDragHandler,
                   public IDragHandler,
                   public IEndDragHandler {
  public:
    enum class MovementType { Unrestricted, Clamped };

    RectTransform* Content() const { return content_.Get(); }
    void SetContent(RectTransform* content) { content_ = content; }
    // The visible area; its own rectangle when none is set.
    RectTransform* Viewport() const;
    void SetViewport(RectTransform* viewport) { viewport_ = viewport; }
    bool Horizontal() const { return horizontal_; }
    void SetHorizontal(bool on) { horizontal_ = on; }
    bool Vertical() const { return vertical_; }
    void SetVertical(bool on) { vertical_ = on; }
    MovementType GetMovementType() const { return movementType_; }
    void SetMovementType(MovementType type) { movementType_ = type; }
    bool Inertia() const { return inertia_; }
    void SetInertia(bool on) { inertia_ = on; }
    // The share of speed kept after one second of coasting.
    float DecelerationRate() const { return decelerationRate_; }
    void SetDecelerationRate(float rate) { decelerationRate_ = rate; }

    // Viewport units per second.
    glm::vec2 Velocity() const { return velocity_; }
    void SetVelocity(glm::vec2 velocity) { velocity_ = velocity; }
    void StopMovement() { velocity_ = {0.0f, 0.0f}; }

    glm::vec2 NormalizedPosition() const;
    void SetNormalizedPosition(glm::vec2 position);
    float HorizontalNormalizedPosition() const { return NormalizedPosition().x; }
    void SetHorizontalNormalizedPosition(float x);
    float VerticalNormalizedPosition() const { return NormalizedPosition().y; }
    void SetVerticalNormalizedPosition(float y);

    // The normalized position whenever the content moves.
    rx::Observable<glm::vec2> OnValueChangedAsObservable() const { return valueChanged_.AsObservable(); }

    void OnInitializePotentialDrag(const PointerEventData& event) override;
    void OnBeginDrag(const PointerEventData& event) override;
    void OnDrag(const PointerEventData& event) override;
    void OnEndDrag(const PointerEventData& event) override;

  protected:
    void LateUpdate() override;

  private:
    struct Bounds {
        glm::vec2 min{0.0f};
        glm::vec2 max{0.0f};
        glm::vec2 Size() const { return max - min; }
    };
    Bounds ContentBounds() const;  // in viewport space
    Bounds ViewBounds() const;
    glm::vec2 PointerInViewport(glm::vec2 screenPoint) const;
    // Moves the content by `delta` viewport units.
    void MoveContent(glm::vec2 delta);
    glm::vec2 ClampOffset(glm::vec2 delta) const;
    void SetAxis(int axis, float value);

    engine::Handle<RectTransform> content_;
    engine::Handle<RectTransform> viewport_;
    bool horizontal_ = true;
    bool vertical_ = true;
    MovementType movementType_ = MovementType::Clamped;
    bool inertia_ = true;
    float decelerationRate_ = 0.135f;

    glm::vec2 velocity_{0.0f};
    bool dragging_ = false;
    glm::vec2 pointerStart_{0.0f};
    glm::vec2 lastPointer_{0.0f};
    glm::vec2 movedThisFrame_{0.0f};
    rx::Subject<glm::vec2> valueChanged_;
};

}  // namespace platform::ui
