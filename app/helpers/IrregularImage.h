#pragma once

#include "platform/engine/Behaviour.h"

// Lets touches count only where the image on its object is opaque enough.
class IrregularImage : public platform::engine::Behaviour {
  public:
    float threshold = 0.5f;

  protected:
    void Start() override;
};
