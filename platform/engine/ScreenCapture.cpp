/*
 * Copies the current back buffer into a fresh texture, falling back to a black one of the Screen
 * size.
 */
#include "platform/engine/ScreenCapture.h"

#include "platform/engine/Log.h"
#include "platform/engine/RenderTexture.h"
#include "platform/engine/Screen.h"

namespace platform::engine {

std::shared_ptr<Texture2D> ScreenCapture::CaptureScreenshotAsTexture() {
    const std::shared_ptr<RenderTexture> screen = RenderTexture::BackBuffer();
    // The buffer's own size wins over Screen's, so the texture matches the pixels copied into it.
    const int width = screen ? screen->Width() : Screen::Width();
    const int height = screen ? screen->Height() : Screen::Height();
    auto texture = std::make_shared<Texture2D>(width, height, TextureFormat::RGBA32, false);
    texture->SetName("Screenshot");
    if (!screen) {
        Log::Warning("CaptureScreenshotAsTexture: nothing has been drawn to the screen");
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) texture->SetPixel(x, y, Color::Black());
    } else {
        const auto pixels = screen->Pixels();
        texture->SetPixels32(pixels);
    }
    // Applied last, after either branch has written its pixels.
    texture->Apply(false);
    return texture;
}

}  // namespace platform::engine
