#pragma once

#include "platform/engine/Behaviour.h"
#include "platform/engine/Object.h"
#include "platform/ui/Image.h"

// A full-size image that blocks touches while it is on; off from the start. The scene data
// binds On and Off to events.
class ShieldBehaviour : public platform::engine::Behaviour {
  public:
    platform::engine::Handle<platform::ui::Image> image;

    void On();
    void Off();

  protected:
    void Awake() override;
    void Start() override;
};
