#pragma once

#include <functional>
#include <memory>

#include "platform/engine/Behaviour.h"
#include "platform/engine/Camera.h"
#include "platform/engine/Object.h"
#include "platform/engine/Texture2D.h"

namespace zorp::Project::Helper {

// Picture scaling for the stored page pictures, and screen captures and CPU resampling that the
// app keeps at hand. Main thread only; every texture made here is new and the caller's.
class ScreenshotHelper {
  public:
    using Texture2D = platform::engine::Texture2D;
    using TextureCallback = std::function<void(std::shared_ptr<Texture2D>)>;

    enum class ImageFilterMode : int { Nearest = 0, Biliner = 1, Average = 2 };

    // Renders its camera once into a render target of its size in its late update, reads the target
    // into a new texture, hands it to the callback and destroys its own object.
    class CameraScreenshot : public platform::engine::Behaviour {
      public:
        static constexpr const char* kObjectName = "SA_Screenshot";

        platform::engine::Handle<platform::engine::Camera> m_camera;
        TextureCallback m_callback;
        int resWidth = 0;
        int resHeight = 0;
        platform::engine::TextureFormat format = platform::engine::TextureFormat::RGB24;

      protected:
        void LateUpdate() override;
    };

    // The whole of `source` stretched to newWidth x newHeight through a render target with point
    // sampling (the source keeps point filtering afterwards). RGBA32 with mipmaps.
    static std::shared_ptr<Texture2D> Resize(Texture2D& source, int newWidth, int newHeight);

    // At the end of the current frame, the whole screen as RGB24 without mipmaps; with maxSize > 0
    // a screen whose longer side exceeds it is scaled down (nearest) to that side.
    static void TakeScreenshot(TextureCallback callback);
    static void TakeScreenshot(int maxSize, TextureCallback callback);
    // Later in this frame, what `camera` renders at the screen's size in `format`, or at
    // maxSize x maxSize in RGB24; the camera draws into the screen again afterwards.
    static void TakeScreenshot(platform::engine::Camera& camera, TextureCallback callback,
                               platform::engine::TextureFormat format);
    static void TakeScreenshot(int maxSize, platform::engine::Camera& camera, TextureCallback callback);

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
