#pragma once

#include "platform/engine/Behaviour.h"

namespace zorp::Scene::Home::Wheel {

// Lets touches through the transparent parts of a wheel sector's image.
class IrregularImage : public platform::engine::Behaviour {
  public:
    float value = 0.1f;

  protected:
    void Start() override;
};

}  // namespace zorp::Scene::Home::Wheel
