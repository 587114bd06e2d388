#pragma once

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <optional>

#include "platform/engine/Behaviour.h"
#include "platform/engine/Bounds.h"
#include "platform/engine/Camera.h"
#include "platform/engine/HandlerList.h"
#include "platform/engine/Ray.h"

namespace platform::services {

// Hit tests of screen points against 3D objects: the box around every renderer on and below the
// object, seen through the main camera. Points over UI never reach 3D objects.
class GestureRaycast {
  public:
    // Distance along the ray to the box, if it is hit.
    static std::optional<float> Intersect(const engine::Ray& ray, const engine::Bounds& box);
    // The world box around the object's active renderers; nullopt when it draws nothing.
    static std::optional<engine::Bounds> BoundsOf(const engine::GameObject& object);
    // Whether the screen point hits the object through `camera` (the main camera when null).
    static bool Hits(const engine::GameObject& object, glm::vec2 screenPoint,
                     const engine::Camera* camera = nullptr);
    static bool IsOverUi(glm::vec2 screenPoint);
};

enum class GestureState { Possible, Recognized, Failed };

// Recognises a tap (press and release close together, within a short time) on its object. Each
// recognised tap raises StateUpdated.
class TapGesture : public engine::Behaviour {
  public:
    static constexpr float kMaxMovePixels = 12.0f;
    static constexpr double kMaxSeconds = 0.6;

    engine::HandlerList<TapGesture&> StateUpdated;
    GestureState State() const { return state_; }

  protected:
    void Update() override;
    void OnDisable() override;

  private:
    GestureState state_ = GestureState::Possible;
    bool pressed_ = false;
    glm::vec2 pressAt_{0.0f};
    double pressTime_ = 0.0;
};

// Pan, rotate and scale its object by hand: one pointer dragging on the object moves it in the
// screen plane at its depth; two fingers pinch to scale it and twist to turn it about its own up axis.
// Starts switched off in most uses: the owner enables it when the object may be handled.
class TransformGesture : public engine::Behaviour {
  public:
    float minScale = 0.2f;
    float maxScale = 5.0f;

    engine::HandlerList<TransformGesture&> Transformed;

  protected:
    void Update() override;
    void OnDisable() override;

  private:
    void Pan(glm::vec2 from, glm::vec2 to);

    bool dragging_ = false;
    glm::vec2 last_{0.0f};
    bool twoFingers_ = false;
    float lastDistance_ = 0.0f;
    float lastAngle_ = 0.0f;
};

}  // namespace platform::services
