#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/engine/Sprite.h"

namespace platform::ui {

// Sprite assets by name, for localised images (a sprite term's translation is a sprite name).
// A loader, when set, is asked for names not registered; what it gives is kept. A loop reset
// forgets everything.
class SpriteRegistry {
  public:
    using Loader = std::function<std::shared_ptr<engine::Sprite>(std::string_view name)>;

    static void Register(std::string name, std::shared_ptr<engine::Sprite> sprite);
    static void Unregister(std::string_view name);
    static void SetLoader(Loader loader);
    // Null when there is no such sprite.
    static std::shared_ptr<engine::Sprite> Find(std::string_view name);
};

}  // namespace platform::ui
