#pragma once

#include <memory>
#include <vector>

#include "platform/engine/Behaviour.h"
#include "platform/engine/Sprite.h"

// Shows the sprites of the language in use when it starts: one sprite on the object's image, or
// several as the frames of its animation. The choice is made once.
class ChangeImageBehaviour : public platform::engine::Behaviour {
  public:
    std::vector<std::shared_ptr<platform::engine::Sprite>> imagesTW;
    std::vector<std::shared_ptr<platform::engine::Sprite>> imagesCN;

  protected:
    void Start() override;
};
