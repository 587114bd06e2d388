#pragma once

#include <memory>
#include <string>

#include "platform/engine/Color.h"
#include "platform/engine/Sprite.h"
#include "platform/ui/Image.h"

namespace zorp::Project::Helper {

// Pictures the build draws for the scenes (tools/make-pages), found under the packaged assets
// folder by their relative path ("record/item.png"). Each file is read once per run.
class SceneArt {
  public:
    // Null when the file is missing or unreadable (logged once).
    static std::shared_ptr<platform::engine::Sprite> Load(const std::string& relativePath);
    // Puts the picture on `image`; without it the image shows `fallback` as a plain fill, so a
    // scene still works from a build without its art.
    static void Apply(platform::ui::Image& image, const std::string& relativePath,
                      platform::engine::Color fallback);
};

}  // namespace zorp::Project::Helper
