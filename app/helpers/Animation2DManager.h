#pragma once

#include <string>
#include <vector>

#include "app/helpers/Animation2D.h"
#include "platform/engine/Behaviour.h"
#include "platform/engine/Object.h"

// Drives the Animation2D components of its own object by animation name.
class Animation2DManager : public platform::engine::Behaviour {
  public:
    std::vector<platform::engine::Handle<Animation2D>> animations;

    void Play(const std::string& animationName, bool reverse, bool loop, bool restart);
    void Pause(const std::string& animationName);
    void Resume(const std::string& animationName);
    // Of the first animation of that name; false when there is none.
    bool isPlaying(const std::string& animationName) const;

  protected:
    void Start() override;
};
