/*
 * Finds the graphic's rectangle, null when its transform is not a RectTransform, and its canvas,
 * and accepts hits everywhere by default.
 */
#include "platform/ui/Graphic.h"

#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"

namespace platform::ui {

RectTransform* Graphic::Rect() const {
    return dynamic_cast<RectTransform*>(Transform());
}

Canvas* Graphic::GetCanvas() const {
    return Canvas::Of(*this);
}

bool Graphic::IsHitAt(glm::vec2 /*localPoint*/) const {
    return true;
}

}  // namespace platform::ui
