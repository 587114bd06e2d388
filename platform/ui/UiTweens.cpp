/*
 * Builds tweens that read and write one value of a UI component through a pair of lambdas. The
 * lambdas hold the bare component pointer, so each tween also names the component as its target;
 * without that link the tween could go on calling into a destroyed component.
 */
#include "platform/ui/UiTweens.h"

#include "platform/tween/Tweens.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ScrollRect.h"

namespace platform::ui {

tween::Tween UiTweens::Fade(CanvasGroup* group, float to, float duration) {
    if (!group) return {};
    // Only the end value is passed in. The tween gets its starting value from the getter, so a
    // fade sets out from the alpha the group already has.
    return tween::Tweens::Fade([group] { return group->Alpha(); }, [group](float a) { group->SetAlpha(a); },
                               to, duration)
        .SetTarget(group);
}

tween::Tween UiTweens::AnchorPos(RectTransform* rect, glm::vec2 to, float duration) {
    if (!rect) return {};
    return tween::Tweens::To([rect] { return rect->AnchoredPosition(); },
                             [rect](glm::vec2 p) { rect->SetAnchoredPosition(p); }, to, duration)
        .SetTarget(rect);
}

tween::Tween UiTweens::NormalizedPos(ScrollRect* scroll, glm::vec2 to, float duration) {
    if (!scroll) return {};
    return tween::Tweens::To([scroll] { return scroll->NormalizedPosition(); },
                             [scroll](glm::vec2 p) { scroll->SetNormalizedPosition(p); }, to, duration)
        .SetTarget(scroll);
}

tween::Tween UiTweens::FillAmount(Image* image, float to, float duration) {
    if (!image) return {};
    return tween::Tweens::To([image] { return image->FillAmount(); },
                             [image](float f) { image->SetFillAmount(f); }, to, duration)
        .SetTarget(image);
}

}  // namespace platform::ui
