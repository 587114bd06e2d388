#pragma once

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "platform/ui/RectTransform.h"
#include "platform/ui/ScrollRect.h"

namespace zorp::Scene::Record::Component {

// Centres an item of the page list in the list's viewport with a short tween of the normalized
// position, clamped to 0..1. An axis on which the content is no larger than the viewport has
// nothing to scroll and keeps its position (the formula would divide by zero there).
class ScrollRectHelper {
  public:
    // With a duration of 0 or less the position is set at once.
    static void CenterTarget(platform::ui::ScrollRect* scrollRect, platform::ui::RectTransform* target,
                             float duration);
    // The normalized position that centres `target`, as CenterTarget would tween to.
    static glm::vec2 CenterGoal(const platform::ui::ScrollRect& scrollRect,
                                const platform::ui::RectTransform& target);
    // The world position of the rectangle's centre, whatever its pivot.
    static glm::vec3 GetWidgetWorldPoint(const platform::ui::RectTransform* target);
    static glm::vec3 GetWorldPointInWidget(const platform::ui::RectTransform* target, glm::vec3 worldPoint);
};

}  // namespace zorp::Scene::Record::Component
