/*
 * Offers two ways to centre an item: one hands the bound fields to ScrollRectHelper, which works
 * in normalized scroll positions, the other moves the content itself in world space and applies no
 * clamp at the list's ends. The point conversions are passed straight on.
 */
#include "app/helpers/ScrollRectCenterItem.h"

#include "app/helpers/ScrollRectHelper.h"
#include "platform/tween/Tweens.h"

using zorp::Project::Helper::ScrollRectHelper;

void ScrollRectCenterItem::CenterOnItem(platform::ui::RectTransform* target) {
    ScrollRectHelper::CenterTarget(scrollRect.Get(), viewPointTransform.Get(), contentTransform.Get(), target,
                                   kCenterDuration);
}

void ScrollRectCenterItem::CenterToSelected(platform::engine::GameObject* selected) {
    platform::ui::RectTransform* viewport = viewPointTransform.Get();
    platform::ui::RectTransform* content = contentTransform.Get();
    if (!viewport || !content || !selected) return;
    const glm::vec2 centre = viewport->GetRect().Center();
    const glm::vec3 shift =
        viewport->Position() + glm::vec3(centre, 0.0f) - selected->Transform()->Position();
    // Only x and y move; the content keeps its depth. With the viewport's centre at x = 500 and
    // the item's position, its pivot, at 620, the content moves by -120.
    const glm::vec3 end = content->Position() + glm::vec3(shift.x, shift.y, 0.0f);
    platform::tween::Tweens::Move(content, end, kSelectedDuration);
}

glm::vec3 ScrollRectCenterItem::GetWidgetWorldPoint(const platform::ui::RectTransform* target) const {
    return ScrollRectHelper::GetWidgetWorldPoint(target);
}

glm::vec3 ScrollRectCenterItem::GetWorldPointInWidget(const platform::ui::RectTransform* target,
                                                      glm::vec3 worldPoint) const {
    return ScrollRectHelper::GetWorldPointInWidget(target, worldPoint);
}
