/*
 * Keeps turning its object by starting a fresh tween each frame. Start must store the original
 * angles before Update runs, because the way back aims at them.
 */
#include "app/scenes/show/LookAtCameraBehaviour.h"

#include "platform/engine/Camera.h"
#include "platform/engine/Transform.h"
#include "platform/tween/Tweens.h"

void LookAtCameraBehaviour::Start() {
    originalRotate = Transform()->LocalEulerAngles();
}

void LookAtCameraBehaviour::Update() {
    using platform::tween::Tweens;
    if (IsLookAtCamera) {
        const platform::engine::Camera* camera = platform::engine::Camera::Main();
        // Without a main camera no new turn starts this frame.
        if (!camera) return;
        Tweens::LookAt(Transform(), camera->Transform()->Position(), kTurnSeconds);
    } else {
        Tweens::LocalRotate(Transform(), originalRotate, kTurnSeconds);
    }
}
