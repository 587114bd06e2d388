#pragma once

#include <memory>

#include "platform/engine/RenderTexture.h"
#include "platform/engine/Texture.h"

namespace platform::engine {

class Graphics {
  public:
    // Copies `source` over the whole of `dest` (the screen buffer when dest is null), scaled to
    // fit, sampling with the source's filter mode and clamping at its edges. `dest` becomes the
    // active render texture.
    static void Blit(const Texture& source, const std::shared_ptr<RenderTexture>& dest);
};

}  // namespace platform::engine
