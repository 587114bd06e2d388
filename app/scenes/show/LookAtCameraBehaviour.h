#pragma once

#include <glm/vec3.hpp>

#include "platform/engine/Behaviour.h"

// Turns its object to face the main camera while IsLookAtCamera is set, and back to its starting
// turn otherwise, with a short tween started every frame.
class LookAtCameraBehaviour : public platform::engine::Behaviour {
  public:
    static constexpr float kTurnSeconds = 0.2f;

    bool IsLookAtCamera = false;
    glm::vec3 originalRotate{0.0f};

  protected:
    void Start() override;
    void Update() override;
};
