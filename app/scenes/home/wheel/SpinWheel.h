#pragma once

#include <glm/vec2.hpp>

#include "platform/async/Routine.h"
#include "platform/engine/Behaviour.h"
#include "platform/rx/Disposable.h"
#include "platform/ui/PointerEventData.h"

namespace zorp::Scene::Home::Wheel {

// The menu wheel a child spins: it follows the finger, coasts after release and slows down. After
// lapsBeforeStopping full clockwise laps it refuses drags for kFreezeSeconds, once per visit.
class SpinWheel : public platform::engine::Behaviour {
  public:
    static constexpr double kFreezeSeconds = 22.0;

    float deltaLimit = 60.0f;  // degrees per drag event
    float deltaReduce = 5.0f;  // per second
    int lapsBeforeStopping = 25;

    bool CanRotate() const { return _canRotate; }
    void SetCanRotate(bool value) { _canRotate = value; }

    // The angle of `v2Position2` about `v2Position1`, degrees in [0, 360), counter-clockwise from +x.
    static float AngleBetweenPoints(glm::vec2 v2Position1, glm::vec2 v2Position2);

    // The wheel's turn so far, clockwise degrees (for the scene and tests; the transform holds it).
    float TotalTurn() const { return _totalTurn; }
    float DeltaRotation() const { return _deltaRotation; }
    int CurrentLaps() const { return _currentLaps; }
    bool CountsRotations() const { return _countRotations; }
    bool IsTouchUp() const { return _touchUp; }

    void EndDragHandler() { _touchUp = true; }

  protected:
    void Start() override;
    void Update() override;
    void OnDestroy() override;

  private:
    float PointerAngle(glm::vec2 screenPosition) const;
    void Turn(float degrees);
    void OnBeginDrag(const platform::ui::PointerEventData& event);
    void OnDrag(const platform::ui::PointerEventData& event);
    platform::async::Routine Freeze(double seconds);

    bool _canRotate = true;
    float _deltaRotation = 0.0f;
    float _previousRotation = 0.0f;
    float _currentRotation = 0.0f;
    int _currentLaps = 0;
    float _rotation = 0.0f;
    bool _countRotations = true;
    bool _touchUp = true;
    // Clockwise turning applied since the last frame step: what the lap count adds.
    float _appliedThisFrame = 0.0f;
    float _totalTurn = 0.0f;
    platform::async::RoutineHandle _rotateCoroutine;
    platform::rx::CompositeDisposable _drags;
};

}  // namespace zorp::Scene::Home::Wheel
