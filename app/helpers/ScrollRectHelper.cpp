/*
 * Works out how far an item lies from the viewport's centre and turns that distance into a
 * normalized scroll position, which is set at once or tweened. If any object it needs is missing,
 * nothing scrolls.
 */
#include "app/helpers/ScrollRectHelper.h"

#include <algorithm>

#include "platform/ui/UiTweens.h"

namespace zorp::Project::Helper {

namespace ui = platform::ui;

glm::vec3 ScrollRectHelper::GetWidgetWorldPoint(const ui::RectTransform* target) {
    if (!target) return glm::vec3(0.0f);
    const platform::engine::Rect rect = target->GetRect();
    const glm::vec2 pivot = target->Pivot();
    // Moves from the pivot to the centre: a pivot x of 0 on a width of 200 adds 100, a pivot of
    // 0.5 adds nothing. The result is in the parent's space, so the parent converts it.
    const glm::vec3 local = target->LocalPosition() +
                            glm::vec3((0.5f - pivot.x) * rect.width, (0.5f - pivot.y) * rect.height, 0.0f);
    const platform::engine::Transform* parent = target->Parent();
    return parent ? parent->TransformPoint(local) : local;
}

glm::vec3 ScrollRectHelper::GetWorldPointInWidget(const ui::RectTransform* target, glm::vec3 worldPoint) {
    return target ? target->InverseTransformPoint(worldPoint) : worldPoint;
}

void ScrollRectHelper::CenterTarget(ui::ScrollRect* scrollRect, ui::RectTransform* target, float duration) {
    if (!scrollRect) return;
    CenterTarget(scrollRect, scrollRect->Viewport(), scrollRect->Content(), target, duration);
}

void ScrollRectHelper::CenterTarget(ui::ScrollRect* scrollRect, ui::RectTransform* viewport,
                                    ui::RectTransform* content, ui::RectTransform* target, float duration) {
    auto* own = scrollRect ? dynamic_cast<ui::RectTransform*>(scrollRect->Transform()) : nullptr;
    if (!own || !viewport || !content || !target) return;
    // Both centres are brought into the scroll view's own space, so their distance can be compared
    // with the rectangle sizes.
    const glm::vec3 item = GetWorldPointInWidget(own, GetWidgetWorldPoint(target));
    const glm::vec3 view = GetWorldPointInWidget(own, GetWidgetWorldPoint(viewport));
    const glm::vec2 offset(view - item);
    const glm::vec2 room = content->GetRect().Size() - viewport->GetRect().Size();
    glm::vec2 goal = scrollRect->NormalizedPosition();
    for (int axis = 0; axis < 2; ++axis) {
        // An item 200 to the right of the centre gives an offset of -200; with 1000 of room the
        // position rises by 0.2, say from 0.3 to 0.5. The check also prevents a division by zero.
        if (room[axis] > 0.0f) goal[axis] = std::clamp(goal[axis] - offset[axis] / room[axis], 0.0f, 1.0f);
    }
    if (duration <= 0.0f) {
        scrollRect->SetNormalizedPosition(goal);
        return;
    }
    ui::UiTweens::NormalizedPos(scrollRect, goal, duration);
}

}  // namespace zorp::Project::Helper
