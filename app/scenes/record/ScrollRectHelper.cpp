/*
 * Computes the scroll position that brings an item to the middle of the viewport, then sets or
 * tweens it. CenterTarget gets the goal from CenterGoal, which uses the two point conversions
 * forwarded to the shared helper.
 */
#include "app/scenes/record/ScrollRectHelper.h"

#include <algorithm>
#include <cmath>

#include "app/helpers/ScrollRectHelper.h"
#include "platform/ui/UiTweens.h"

namespace zorp::Scene::Record::Component {

namespace ui = platform::ui;

// The point maths is the shared helper's; this class keeps its own name for the page list.
glm::vec3 ScrollRectHelper::GetWidgetWorldPoint(const ui::RectTransform* target) {
    return Project::Helper::ScrollRectHelper::GetWidgetWorldPoint(target);
}

glm::vec3 ScrollRectHelper::GetWorldPointInWidget(const ui::RectTransform* target, glm::vec3 worldPoint) {
    return Project::Helper::ScrollRectHelper::GetWorldPointInWidget(target, worldPoint);
}

glm::vec2 ScrollRectHelper::CenterGoal(const ui::ScrollRect& scrollRect, const ui::RectTransform& target) {
    // Starting from the current position means an early return, or an axis that is skipped, asks
    // for no movement.
    glm::vec2 goal = scrollRect.NormalizedPosition();
    const auto* own = dynamic_cast<const ui::RectTransform*>(scrollRect.Transform());
    const ui::RectTransform* viewport = scrollRect.Viewport();
    const ui::RectTransform* content = scrollRect.Content();
    if (!own || !viewport || !content) return goal;
    // Both centres are converted into the scroll rect's own space, so they can be subtracted.
    const glm::vec3 item = GetWorldPointInWidget(own, GetWidgetWorldPoint(&target));
    const glm::vec3 view = GetWorldPointInWidget(own, GetWidgetWorldPoint(viewport));
    const glm::vec2 offset(view - item);
    const glm::vec2 room = content->GetRect().Size() - viewport->GetRect().Size();
    for (int axis = 0; axis < 2; ++axis) {
        if (!(room[axis] > 0.0f)) continue;  // nothing to scroll on this axis
        // With 13 pages the room is 2340 - 1020 = 1320. An item 330 to the right of the centre
        // gives an offset of -330, so 0.5 becomes 0.75.
        const float next = goal[axis] - offset[axis] / room[axis];
        // The finite check is needed because std::clamp lets a NaN through.
        if (std::isfinite(next)) goal[axis] = std::clamp(next, 0.0f, 1.0f);
    }
    return goal;
}

void ScrollRectHelper::CenterTarget(ui::ScrollRect* scrollRect, ui::RectTransform* target, float duration) {
    if (!scrollRect || !target) return;
    const glm::vec2 goal = CenterGoal(*scrollRect, *target);
    if (duration <= 0.0f) {
        scrollRect->SetNormalizedPosition(goal);
        return;
    }
    ui::UiTweens::NormalizedPos(scrollRect, goal, duration);
}

}  // namespace zorp::Scene::Record::Component
