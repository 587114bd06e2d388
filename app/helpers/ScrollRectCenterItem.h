#pragma once

#include <glm/vec3.hpp>

#include "platform/engine/Behaviour.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Object.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ScrollRect.h"

// Centres an item of a scroll view in its visible area; the scene data binds its operations to UI
// events.
class ScrollRectCenterItem : public platform::engine::Behaviour {
  public:
    static constexpr float kCenterDuration = 0.2f;
    static constexpr float kSelectedDuration = 1.0f;

    platform::engine::Handle<platform::ui::ScrollRect> scrollRect;
    platform::engine::Handle<platform::ui::RectTransform> viewPointTransform;
    platform::engine::Handle<platform::ui::RectTransform> contentTransform;

    // Tweens the normalized position over 0.2 s so that `target` is centred.
    void CenterOnItem(platform::ui::RectTransform* target);
    // Tweens the content's world position over 1 s so that `selected` lands on the viewport's centre.
    void CenterToSelected(platform::engine::GameObject* selected);

    glm::vec3 GetWidgetWorldPoint(const platform::ui::RectTransform* target) const;
    glm::vec3 GetWorldPointInWidget(const platform::ui::RectTransform* target, glm::vec3 worldPoint) const;
};
