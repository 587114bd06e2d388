#pragma once

#include "platform/engine/Behaviour.h"

// Keeps the capture camera's view as deep as its parent plane: half its height is the parent's
// local z scale x 5 (the plane mesh is 10 across).
class SetAutoOrthographicSize : public platform::engine::Behaviour {
  protected:
    void Update() override;
};
