#pragma once

#include <glm/vec2.hpp>

#include "platform/engine/Behaviour.h"
#include "platform/engine/Color.h"

namespace platform::ui {

class Canvas;
class RectTransform;

// Something drawn on a canvas: it has a colour and can be the target of pointer hits.
class Graphic : public engine::Behaviour {
  public:
    const engine::Color& GetColor() const { return color_; }
    void SetColor(const engine::Color& color) { color_ = color; }
    // Only graphics that are raycast targets take pointer hits (and so stop them).
    bool RaycastTarget() const { return raycastTarget_; }
    void SetRaycastTarget(bool target) { raycastTarget_ = target; }

    RectTransform* Rect() const;
    Canvas* GetCanvas() const;

    // Whether a hit at `localPoint` (inside the rectangle, in the element's local space) counts.
    virtual bool IsHitAt(glm::vec2 localPoint) const;

  private:
    engine::Color color_ = engine::Color::White();
    bool raycastTarget_ = true;
};

}  // namespace platform::ui
