/*
 * Turns the wheel with the finger and lets it coast after release. A drag event turns it at once
 * and leaves its delta in _deltaRotation; after release, Update repeats that delta while shrinking
 * it. Both paths go through Turn, which gathers the frame's turning for the lap count in Update.
 * Once the laps are used up, drags are refused until Freeze ends.
 */
#include "app/scenes/home/wheel/SpinWheel.h"

#include <algorithm>
#include <cmath>

#include "platform/async/Waits.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Time.h"
#include "platform/engine/Transform.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/PointerEventSource.h"

namespace zorp::Scene::Home::Wheel {

float SpinWheel::AngleBetweenPoints(glm::vec2 v2Position1, glm::vec2 v2Position2) {
    const glm::vec2 v = v2Position2 - v2Position1;
    if (v.x == 0.0f && v.y == 0.0f) return 0.0f;
    const float length = std::sqrt(v.x * v.x + v.y * v.y);
    // Rounding can push the quotient just past 1, where acos would return NaN, hence the clamp.
    const float unsignedAngle = std::acos(std::clamp(v.x / length, -1.0f, 1.0f)) * 180.0f / 3.14159265358979f;
    // acos covers only 0 to 180, so points below the centre are mirrored: straight down gives 90
    // and becomes 270.
    const float angle = v.y < 0.0f ? 360.0f - unsignedAngle : unsignedAngle;
    // A tiny negative y can round to exactly 360, which must become 0 to stay in the range.
    return angle >= 360.0f ? 0.0f : angle;
}

void SpinWheel::Start() {
    _canRotate = true;
    _currentLaps = lapsBeforeStopping;
    _rotation = 0.0f;
    _countRotations = true;
    auto* source = GetComponent<platform::ui::PointerEventSource>();
    if (!source) source = GameObject()->AddComponent<platform::ui::PointerEventSource>();
    using platform::ui::PointerEventData;
    source->OnBeginDragAsObservable()
        .Subscribe([this](const PointerEventData& e) { OnBeginDrag(e); })
        .AddTo(_drags);
    source->OnDragAsObservable().Subscribe([this](const PointerEventData& e) { OnDrag(e); }).AddTo(_drags);
    source->OnEndDragAsObservable()
        .Subscribe([this](const PointerEventData&) { _touchUp = true; })
        .AddTo(_drags);
}

void SpinWheel::OnDestroy() {
    _drags.Clear();
    _rotateCoroutine.Stop();
}

float SpinWheel::PointerAngle(glm::vec2 screenPosition) const {
    // The canvas maps the wheel's centre to the screen; angles are the same in either space.
    glm::vec2 centre{0.0f};
    if (platform::ui::Canvas* canvas = platform::ui::Canvas::Of(*this)) {
        const glm::vec3 world = Transform()->Position();
        const glm::vec2 screen = canvas->RootCanvas()->WorldToScreenPoint(world);
        centre = screen;
    }
    return AngleBetweenPoints(centre, screenPosition);
}

void SpinWheel::Turn(float degrees) {
    if (degrees == 0.0f) return;
    // Positive degrees mean clockwise, which is a negative turn about z.
    Transform()->Rotate(glm::vec3(0.0f, 0.0f, -degrees));
    _totalTurn += degrees;
    _appliedThisFrame += degrees;
}

void SpinWheel::OnBeginDrag(const platform::ui::PointerEventData& event) {
    _touchUp = false;
    // Without this reset, a touch released before any drag event would resume the old coasting.
    _deltaRotation = 0.0f;
    _previousRotation = PointerAngle(event.position);
}

void SpinWheel::OnDrag(const platform::ui::PointerEventData& event) {
    if (_touchUp || !_canRotate) return;
    _currentRotation = PointerAngle(event.position);
    // Previous minus current makes clockwise positive. The loops take the short way across 0: from
    // 10 to 350 gives -340, which becomes 20 clockwise.
    float delta = _previousRotation - _currentRotation;
    while (delta > 180.0f) delta -= 360.0f;
    while (delta <= -180.0f) delta += 360.0f;
    if (std::fabs(delta) > deltaLimit) delta = std::copysign(deltaLimit, delta);
    _deltaRotation = delta;
    // Stores the finger's real angle even when the delta was limited, so the cut-off part is
    // dropped and not caught up later.
    _previousRotation = _currentRotation;
    Turn(_deltaRotation);
}

void SpinWheel::Update() {
    if (_touchUp) {
        Turn(_deltaRotation);
        const float dt = platform::engine::Time::DeltaTime();
        // With deltaReduce 5 and a frame of 0.02 s the factor is 0.9. The min stops it from going
        // negative on long frames, which would reverse the wheel.
        _deltaRotation *= 1.0f - std::min(1.0f, deltaReduce * dt);
    }
    // Only turning that really happened counts: a still finger after a flick adds nothing.
    const float applied = _appliedThisFrame;
    _appliedThisFrame = 0.0f;
    // Counter-clockwise frames are ignored, so turning back never takes away progress.
    if (!_countRotations || applied <= 0.0f) return;
    _rotation += applied;
    // Carries the remainder over: 350 plus 30 makes one lap and leaves 20.
    while (_rotation >= 360.0f) {
        _rotation -= 360.0f;
        _currentLaps -= 1;
        if (_currentLaps <= 0) {
            _canRotate = false;
            // The newest freeze replaces the stored one; the wheel hosts them all.
            _rotateCoroutine = platform::async::StartRoutine(*this, Freeze(kFreezeSeconds));
        }
    }
}

platform::async::Routine SpinWheel::Freeze(double seconds) {
    co_await platform::async::Delay(seconds);
    _canRotate = true;
    // Ends lap counting, so no further freeze can start until Start runs again.
    _countRotations = false;
}

}  // namespace zorp::Scene::Home::Wheel
