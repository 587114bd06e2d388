#pragma once

#include <memory>
#include <string>

#include "platform/engine/Sprite.h"

namespace zorp::Scene::Home {

// The Home screen's art as drawn at build time (wheel sectors, needle, toggles, panels), read
// from "home/<name>.png" of the packaged assets or of the build's asset folder, kept once read.
// Null (with a warning) when the file is missing or unreadable.
class HomeSprites {
  public:
    static std::shared_ptr<platform::engine::Sprite> Get(const std::string& name);
};

}  // namespace zorp::Scene::Home
