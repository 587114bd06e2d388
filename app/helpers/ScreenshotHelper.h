#pragma once

#include <functional>
#include <memory>

#include "platform/engine/Texture2D.h"

namespace zorp::Project::Helper {

// Picture scaling for the stored page pictures, and screen captures and CPU resampling that the
// app keeps at hand. Main thread only; every texture made here is new and the caller's.
class ScreenshotHelper {
  public:
    using Texture2D = platform::engine::Texture2D;
    using TextureCallback = std::function<void(std::shared_ptr<Texture2D>)>;

    enum class ImageFilterMode : int { Nearest = 0, Biliner = 1, Average = 2 };

    // The whole of `source` stretched to newWidth x newHeight through a render target with point
    // sampling (the source keeps point filtering afterwards). RGBA32 with mipmaps.
    static std::shared_ptr<Texture2D> Resize(Texture2D& source, int newWidth, int newHeight);

    // At the end of the current frame, the whole screen as RGB24 without mipmaps; with maxSize > 0
    // a screen whose longer side exceeds it is scaled down (nearest) to that side.
    static void TakeScreenshot(TextureCallback callback);
    static void TakeScreenshot(int maxSize, TextureCallback callback);

    // `overlay` laid over the upper-right corner of `background`; the result is opaque.
    static std::shared_ptr<Texture2D> MergeTextures(const Texture2D& background, const Texture2D& overlay);
    // Each side times pScale (rounded, ties to even); RGBA32 without mipmaps.
    static std::shared_ptr<Texture2D> ResizeTexture(const Texture2D& pSource, ImageFilterMode pFilterMode,
                                                    float pScale);
    // Crops the centre of `source` to the target's proportions and scales it bilinearly.
    static std::shared_ptr<Texture2D> ResampleAndCrop(const Texture2D& source, int targetWidth,
                                                      int targetHeight);
};

}  // namespace zorp::Project::Helper
