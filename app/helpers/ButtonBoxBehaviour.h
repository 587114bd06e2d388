#pragma once

#include "platform/engine/Behaviour.h"
#include "platform/engine/Object.h"
#include "platform/ui/Button.h"

// The box around a button: shown exactly when the button's own object is set active.
class ButtonBoxBehaviour : public platform::engine::Behaviour {
  public:
    platform::engine::Handle<platform::ui::Button> button;

  protected:
    void Awake() override;
    void Start() override;
};
