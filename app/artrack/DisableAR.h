#pragma once

#include "platform/engine/Behaviour.h"

// Removes its own object as soon as it starts.
class DisableAR : public platform::engine::Behaviour {
  protected:
    void Start() override;
    void Update() override {}
};
