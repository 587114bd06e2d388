/*
 * Fills the target by sampling the source once per target pixel, at the same relative position.
 */
#include "platform/engine/Graphics.h"

#include "platform/engine/Log.h"

namespace platform::engine {

void Graphics::Blit(const Texture& source, const std::shared_ptr<RenderTexture>& dest) {
    std::shared_ptr<RenderTexture> target = dest ? dest : RenderTexture::BackBuffer();
    if (!target) {
        Log::Error("Graphics.Blit: no destination and no screen buffer");
        return;
    }
    auto pixels = target->Pixels();
    const int w = target->Width();
    const int h = target->Height();
    for (int y = 0; y < h; ++y) {
        // Samples at pixel centres: with h = 4, the rows give 0.125, 0.375, 0.625 and 0.875.
        const float v = (static_cast<float>(y) + 0.5f) / static_cast<float>(h);
        for (int x = 0; x < w; ++x) {
            const float u = (static_cast<float>(x) + 0.5f) / static_cast<float>(w);
            pixels[static_cast<std::size_t>(y) * w + x] =
                Color32::From(source.Sample(u, v, TextureWrapMode::Clamp));
        }
    }
    target->MarkRendered();
    // Passes dest, not target, so a blit to the screen sets null as active.
    RenderTexture::SetActive(dest);
}

}  // namespace platform::engine
