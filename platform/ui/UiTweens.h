#pragma once

#include <glm/vec2.hpp>

#include "platform/tween/Tween.h"

namespace platform::ui {

class CanvasGroup;
class Image;
class RectTransform;
class ScrollRect;

// Tweens of UI values, each targeting its component: they stop silently when it is destroyed and
// Tweens::Kill(component) finds them. Null components give an empty handle.
class UiTweens {
  public:
    static tween::Tween Fade(CanvasGroup* group, float to, float duration);
    static tween::Tween AnchorPos(RectTransform* rect, glm::vec2 to, float duration);
    static tween::Tween NormalizedPos(ScrollRect* scroll, glm::vec2 to, float duration);
    static tween::Tween FillAmount(Image* image, float to, float duration);
};

}  // namespace platform::ui
