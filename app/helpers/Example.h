#pragma once

#include <string>

#include "app/helpers/Animation2DManager.h"
#include "platform/engine/Object.h"
#include "platform/ui/GuiBehaviour.h"

// A debug panel of immediate-mode buttons that drives one animation of a manager.
class Example : public platform::ui::GuiBehaviour {
  public:
    static constexpr const char* kPlayOnce = "Play Animation Once";
    static constexpr const char* kPlayLooped = "Play Animation Looped";
    static constexpr const char* kPause = "Pause";
    static constexpr const char* kResume = "Resume";

    platform::engine::Handle<Animation2DManager> manager;
    std::string name;

  protected:
    void OnGui() override;
};
