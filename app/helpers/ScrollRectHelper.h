#pragma once

#include <glm/vec3.hpp>

#include "platform/ui/RectTransform.h"
#include "platform/ui/ScrollRect.h"

namespace zorp::Project::Helper {

// Scrolls a scroll view so that an item ends up in the middle of its viewport, with a short tween
// of the normalized position (clamped to 0..1, so items near the ends go only as far as the list
// does). On an axis where the content is no larger than the viewport the position stays.
class ScrollRectHelper {
  public:
    // With a duration of 0 or less the position is set at once.
    static void CenterTarget(platform::ui::ScrollRect* scrollRect, platform::ui::RectTransform* target,
                             float duration);
    // The world position of the centre of the target's rectangle, whatever its pivot.
    static glm::vec3 GetWidgetWorldPoint(const platform::ui::RectTransform* target);
    static glm::vec3 GetWorldPointInWidget(const platform::ui::RectTransform* target, glm::vec3 worldPoint);

    // The centring with an explicit viewport and content (ScrollRectCenterItem's fields).
    static void CenterTarget(platform::ui::ScrollRect* scrollRect, platform::ui::RectTransform* viewport,
                             platform::ui::RectTransform* content, platform::ui::RectTransform* target,
                             float duration);
};

}  // namespace zorp::Project::Helper
