#pragma once

#include "platform/engine/Animator.h"
#include "platform/engine/Behaviour.h"
#include "platform/engine/Object.h"

// Keeps asking the animator below its object for the tap animation, every frame.
class LoopTapAnimationBehaviour : public platform::engine::Behaviour {
  public:
    static constexpr const char* kTrigger = "IsTap";

    platform::engine::Handle<platform::engine::Animator> animator;

  protected:
    void Start() override;
    void Update() override;
};
