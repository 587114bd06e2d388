/*
 * Turns a needle to one of its set angles with a short tween, after placing it at the resting
 * angle on start.
 */
#include "app/scenes/home/circle/PointerView.h"

#include "platform/engine/Transform.h"
#include "platform/tween/Ease.h"
#include "platform/tween/Tweens.h"

namespace zorp::Scene::Home::Circle {

void PointerView::Start() {
    Transform()->SetLocalEulerAngles({0.0f, 0.0f, noneAngle});
}

void PointerView::TurnTo(float angle) {
    // Stops a turn still running, so two tweens don't drive the same rotation.
    platform::tween::Tweens::Kill(Transform());
    platform::tween::Tweens::LocalRotate(Transform(), {0.0f, 0.0f, angle}, duration)
        .SetEase(platform::tween::Ease::OutBack);
}

}  // namespace zorp::Scene::Home::Circle
