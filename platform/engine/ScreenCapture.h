#pragma once

#include <memory>

#include "platform/engine/Texture2D.h"

namespace platform::engine {

// Reads the screen buffer as the cameras left it. Call it at the end of the frame (after the Render
// phase) to get the whole frame.
class ScreenCapture {
public:
    // A new RGBA32 texture of the screen's size, without mipmaps, applied. Without a screen buffer (no
    // camera has drawn to the screen yet) it is black, with a warning.
    static std::shared_ptr<Texture2D> CaptureScreenshotAsTexture();
};

}  // namespace platform::engine
