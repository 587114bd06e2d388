#pragma once

#include "platform/engine/Behaviour.h"

namespace platform::ar {

// Keeps the editor-only look of a target out of the running app. A target object has no such look
// here, so on its start it only switches off renderers on its own object.
class TurnOffBehaviour : public engine::Behaviour {
  protected:
    void Awake() override;
};

}  // namespace platform::ar
