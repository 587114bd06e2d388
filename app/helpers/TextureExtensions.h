#pragma once

#include <memory>

#include "platform/engine/Sprite.h"
#include "platform/engine/Texture2D.h"

namespace zorp::Project::Helper {

class TextureExtensions {
  public:
    // A sprite over the whole texture, pivot at its centre, 100 pixels per unit.
    static std::shared_ptr<platform::engine::Sprite> ToSprite(
        const std::shared_ptr<platform::engine::Texture2D>& texture);
};

}  // namespace zorp::Project::Helper
