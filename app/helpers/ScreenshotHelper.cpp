/*
 * Captures pictures of the screen or of one camera and rescales, crops or merges textures. Screen
 * captures run as a detached task that waits for the end of the frame, while camera captures go
 * through a one-shot component whose LateUpdate does the work; both deliver through the callback,
 * after the call has returned. ReadPixels takes its data from the active render target, so the
 * wanted target is made active before each read and is no longer active afterwards. The CPU
 * routines collect their pixels row by row from row 0, then hand them over with one set call
 * followed by Apply.
 */
#include "app/helpers/ScreenshotHelper.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/async/Task.h"
#include "platform/async/Waits.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Graphics.h"
#include "platform/engine/RenderTexture.h"
#include "platform/engine/Screen.h"

namespace zorp::Project::Helper {
namespace {

using platform::engine::Color;
using platform::engine::Color32;
using platform::engine::FilterMode;
using platform::engine::Rect;
using platform::engine::RenderTexture;
using platform::engine::TextureFormat;
using Texture2D = ScreenshotHelper::Texture2D;

// The texel at (x, y) with both clamped into the image: the resampling maths can land one past
// the last row or column, which must not wrap around to the other side.
Color At(const Texture2D& texture, int x, int y) {
    return texture.GetTexel(std::clamp(x, 0, texture.Width() - 1), std::clamp(y, 0, texture.Height() - 1))
        .ToColor();
}

int RoundHalfEven(float value) {
    return static_cast<int>(std::nearbyint(value));
}

// The callback is taken by value because the coroutine suspends before it uses it, by which time
// the caller's own copy may be gone.
platform::async::Task<void> CaptureScreen(int maxSize, ScreenshotHelper::TextureCallback callback) {
    co_await platform::async::EndOfFrame();
    const int width = platform::engine::Screen::Width();
    const int height = platform::engine::Screen::Height();
    auto picture = std::make_shared<Texture2D>(width, height, TextureFormat::RGB24, false);
    // The screen is what is read while no render target is active.
    auto active = RenderTexture::Active();
    RenderTexture::SetActive(nullptr);
    picture->ReadPixels(Rect(0.0f, 0.0f, static_cast<float>(width), static_cast<float>(height)), 0, 0);
    // Puts back the target that was active before the read, so code that runs later finds the
    // state it left.
    RenderTexture::SetActive(std::move(active));
    picture->Apply();
    const int longer = std::max(width, height);
    // A limit of 0 or less keeps the full size. With a limit of 960, a 1080 x 1920 screen is
    // scaled by 0.5 to 540 x 960. The scaled picture is RGBA32, the format ResizeTexture creates.
    if (maxSize > 0 && longer > maxSize) {
        picture = ScreenshotHelper::ResizeTexture(*picture, ScreenshotHelper::ImageFilterMode::Nearest,
                                                  static_cast<float>(maxSize) / static_cast<float>(longer));
    }
    if (callback) callback(std::move(picture));
}

}  // namespace

// The scaling is done by the blit, and the read then copies the target into a normal texture. No
// render target is active when this returns, so callers must not count on an earlier one still
// being set.
std::shared_ptr<Texture2D> ScreenshotHelper::Resize(Texture2D& source, int newWidth, int newHeight) {
    source.SetFilterMode(FilterMode::Point);
    auto target =
        RenderTexture::GetTemporary(newWidth, newHeight, 0, platform::engine::RenderTextureFormat::Default);
    target->SetFilterMode(FilterMode::Point);
    RenderTexture::SetActive(target);
    platform::engine::Graphics::Blit(source, target);
    auto result = std::make_shared<Texture2D>(newWidth, newHeight, TextureFormat::RGBA32, true);
    result->ReadPixels(Rect(0.0f, 0.0f, static_cast<float>(newWidth), static_cast<float>(newHeight)), 0, 0);
    result->Apply();
    // Deactivated before it is released, so that a target handed back for reuse is not still the
    // active one.
    RenderTexture::SetActive(nullptr);
    RenderTexture::ReleaseTemporary(target);
    return result;
}

// 0 stands for no limit, as CaptureScreen scales only when maxSize is above 0.
void ScreenshotHelper::TakeScreenshot(TextureCallback callback) {
    TakeScreenshot(0, std::move(callback));
}

void ScreenshotHelper::TakeScreenshot(int maxSize, TextureCallback callback) {
    CaptureScreen(maxSize, std::move(callback)).Forget();
}

namespace {

// The fields are filled in after the component has been added, which is early enough because they
// are first read in LateUpdate. The camera is held as a handle and looked up again there.
void StartCameraCapture(platform::engine::Camera& camera, ScreenshotHelper::TextureCallback callback,
                        int width, int height, TextureFormat format) {
    auto* capture = platform::engine::GameObject::Create(ScreenshotHelper::CameraScreenshot::kObjectName)
                        ->AddComponent<ScreenshotHelper::CameraScreenshot>();
    capture->m_camera = &camera;
    capture->m_callback = std::move(callback);
    capture->resWidth = width;
    capture->resHeight = height;
    capture->format = format;
}

}  // namespace

void ScreenshotHelper::TakeScreenshot(platform::engine::Camera& camera, TextureCallback callback,
                                      TextureFormat format) {
    StartCameraCapture(camera, std::move(callback), platform::engine::Screen::Width(),
                       platform::engine::Screen::Height(), format);
}

// The picture is square whatever the screen's proportions. Unlike in the screen capture, a maxSize
// of 0 does not mean full size here: LateUpdate then takes no picture and the callback is not
// called.
void ScreenshotHelper::TakeScreenshot(int maxSize, platform::engine::Camera& camera,
                                      TextureCallback callback) {
    StartCameraCapture(camera, std::move(callback), maxSize, maxSize, TextureFormat::RGB24);
}

// Without a camera or with a side of 0 or less, the capture is skipped and the callback is not
// called. The object is destroyed on either path, which is what limits the component to one
// attempt.
void ScreenshotHelper::CameraScreenshot::LateUpdate() {
    platform::engine::Camera* camera = m_camera.Get();
    if (camera && resWidth > 0 && resHeight > 0) {
        auto target = std::make_shared<RenderTexture>(resWidth, resHeight, 24);
        // The target has to be set before Render, or the camera would draw elsewhere and the read
        // below would find nothing of it.
        camera->SetTargetTexture(target);
        auto picture = std::make_shared<Texture2D>(resWidth, resHeight, format, false);
        camera->Render();
        RenderTexture::SetActive(target);
        picture->ReadPixels(Rect(0.0f, 0.0f, static_cast<float>(resWidth), static_cast<float>(resHeight)), 0,
                            0);
        picture->Apply();
        // Camera and active target are both reset before the callback runs, so the callback can
        // render or read the screen itself.
        camera->SetTargetTexture(nullptr);
        RenderTexture::SetActive(nullptr);
        if (m_callback) m_callback(std::move(picture));
    }
    Destroy(GameObject());
}

std::shared_ptr<Texture2D> ScreenshotHelper::MergeTextures(const Texture2D& background,
                                                           const Texture2D& overlay) {
    const int width = background.Width();
    const int height = background.Height();
    // With a background 100 wide and an overlay 30 wide, startX is 70, so columns 70 to 99 read
    // overlay columns 0 to 29. An overlay larger than the background gives a negative start, which
    // cuts off its left and lower parts.
    const int startX = width - overlay.Width();
    const int startY = height - overlay.Height();
    auto result = std::make_shared<Texture2D>(width, height, TextureFormat::RGBA32, true);
    std::vector<Color> pixels;
    pixels.reserve(static_cast<std::size_t>(width) * height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // The overlay sits in the upper-right corner, so its own texel is read at (x, y) - start.
            const Color over =
                x >= startX && y >= startY ? At(overlay, x - startX, y - startY) : Color::Clear();
            // The overlay's colour is added without being multiplied by its alpha, as
            // premultiplied colours need: 0.8 under 0.2 with alpha 0.5 gives 0.8 * 0.5 + 0.2 =
            // 0.6. Outside the overlay `over` is clear and the background passes through.
            Color merged = At(background, x, y) * (1.0f - over.a) + over;
            merged.a = 1.0f;
            pixels.push_back(merged);
        }
    }
    result->SetPixels(pixels);
    result->Apply();
    return result;
}

// Walks the target texels, maps each back to a source position and lets the filter pick or blend
// the texels there. pScale must be large enough for both sides to round to at least 1.
std::shared_ptr<Texture2D> ScreenshotHelper::ResizeTexture(const Texture2D& pSource,
                                                           ImageFilterMode pFilterMode, float pScale) {
    const int sourceWidth = pSource.Width();
    const int sourceHeight = pSource.Height();
    const int width = RoundHalfEven(static_cast<float>(sourceWidth) * pScale);
    const int height = RoundHalfEven(static_cast<float>(sourceHeight) * pScale);
    auto result = std::make_shared<Texture2D>(width, height, TextureFormat::RGBA32, false);
    // Source texels per target texel, the box size for Average: shrinking 100 columns to 25 gives
    // 4.
    const float rx = static_cast<float>(sourceWidth) / static_cast<float>(width);
    const float ry = static_cast<float>(sourceHeight) / static_cast<float>(height);
    std::vector<Color> pixels;
    pixels.reserve(static_cast<std::size_t>(width) * height);
    for (int row = 0; row < height; ++row) {
        for (int column = 0; column < width; ++column) {
            const float x =
                static_cast<float>(column) / static_cast<float>(width) * static_cast<float>(sourceWidth);
            const float y =
                static_cast<float>(row) / static_cast<float>(height) * static_cast<float>(sourceHeight);
            Color c;
            switch (pFilterMode) {
                case ImageFilterMode::Nearest:
                    // Enlarging 4 columns to 8 puts column 7 at x = 3.5, which rounds to 4, one
                    // past the end; At brings it back to 3.
                    c = At(pSource, RoundHalfEven(x), RoundHalfEven(y));
                    break;
                case ImageFilterMode::Biliner: {
                    // At a whole coordinate floor and ceil are the same texel and the fraction is
                    // 0, so that texel is taken unchanged.
                    const auto x0 = static_cast<int>(std::floor(x));
                    const auto x1 = static_cast<int>(std::ceil(x));
                    const auto y0 = static_cast<int>(std::floor(y));
                    const auto y1 = static_cast<int>(std::ceil(y));
                    const float fx = x - std::floor(x);
                    const float fy = y - std::floor(y);
                    const Color bottom = Color::LerpUnclamped(At(pSource, x0, y0), At(pSource, x1, y0), fx);
                    const Color top = Color::LerpUnclamped(At(pSource, x0, y1), At(pSource, x1, y1), fx);
                    c = Color::LerpUnclamped(bottom, top, fy);
                    break;
                }
                case ImageFilterMode::Average: {
                    // The box is centred on the position and its end is exclusive. With 100
                    // columns shrunk to 25, column 10 lies at x = 40 and averages columns 38 to
                    // 41; column 0 is cut at the edge and averages only columns 0 and 1.
                    const int xFrom = std::max(static_cast<int>(std::floor(x - rx / 2.0f)), 0);
                    const int xTo = std::min(static_cast<int>(std::ceil(x + rx / 2.0f)), sourceWidth);
                    const int yFrom = std::max(static_cast<int>(std::floor(y - ry / 2.0f)), 0);
                    const int yTo = std::min(static_cast<int>(std::ceil(y + ry / 2.0f)), sourceHeight);
                    Color sum;
                    int count = 0;
                    for (int yy = yFrom; yy < yTo; ++yy) {
                        for (int xx = xFrom; xx < xTo; ++xx, ++count) sum = sum + At(pSource, xx, yy);
                    }
                    // Guards the division in case the box holds no texel.
                    c = count > 0 ? sum / static_cast<float>(count)
                                  : At(pSource, static_cast<int>(x), static_cast<int>(y));
                    break;
                }
            }
            pixels.push_back(c);
        }
    }
    result->SetPixels(pixels);
    result->Apply();
    return result;
}

// One factor serves both axes, so the picture is not distorted; the side that is too long loses
// equal parts at both ends. Both target sides must be above 0, since the ratios divide by them.
std::shared_ptr<Texture2D> ScreenshotHelper::ResampleAndCrop(const Texture2D& source, int targetWidth,
                                                             int targetHeight) {
    const int sourceWidth = source.Width();
    const int sourceHeight = source.Height();
    const float targetRatio = static_cast<float>(targetWidth) / static_cast<float>(targetHeight);
    const float sourceRatio = static_cast<float>(sourceWidth) / static_cast<float>(sourceHeight);
    int xOffset = 0;
    int yOffset = 0;
    float factor;
    if (sourceRatio > targetRatio) {  // wider than the target: crop the sides
        // A 400 x 200 source for a 100 x 100 target gives an offset of (400 - 200) / 2 = 100 and a
        // factor of 0.5, so target columns 0 to 99 read source columns 100 to 298.
        xOffset = static_cast<int>(
            (static_cast<float>(sourceWidth) - targetRatio * static_cast<float>(sourceHeight)) / 2.0f);
        factor = static_cast<float>(targetHeight) / static_cast<float>(sourceHeight);
    } else {  // taller: crop top and bottom
        // A 200 x 400 source for a 100 x 50 target gives an offset of (400 - 100) / 2 = 150 and a
        // factor of 0.5.
        yOffset = static_cast<int>(
            (static_cast<float>(sourceHeight) - static_cast<float>(sourceWidth) / targetRatio) / 2.0f);
        factor = static_cast<float>(targetWidth) / static_cast<float>(sourceWidth);
    }
    std::vector<Color32> pixels;
    pixels.reserve(static_cast<std::size_t>(targetWidth) * targetHeight);
    for (int y = 0; y < targetHeight; ++y) {
        for (int x = 0; x < targetWidth; ++x) {
            const float sx = static_cast<float>(xOffset) + static_cast<float>(x) / factor;
            const float sy = static_cast<float>(yOffset) + static_cast<float>(y) / factor;
            const int x0 = std::clamp(static_cast<int>(sx), 0, sourceWidth - 1);
            const int y0 = std::clamp(static_cast<int>(sy), 0, sourceHeight - 1);
            // On the last column or row the neighbour is the texel itself, so the blend stays
            // inside the image.
            const int x1 = std::min(x0 + 1, sourceWidth - 1);
            const int y1 = std::min(y0 + 1, sourceHeight - 1);
            const float fx = sx - static_cast<float>(x0);
            const float fy = sy - static_cast<float>(y0);
            const Color32 a = source.GetTexel(x0, y0), b = source.GetTexel(x1, y0);
            const Color32 c = source.GetTexel(x0, y1), d = source.GetTexel(x1, y1);
            // The differences are computed as int and may be negative. The result is cut, not
            // rounded: halfway between 10 and 13 is 11.5 and gives 11. The clamp keeps the value
            // within what the cast to a byte can hold.
            auto mix = [&](std::uint8_t pa, std::uint8_t pb, std::uint8_t pc, std::uint8_t pd) {
                const float bottom = pa + (pb - pa) * fx;
                const float top = pc + (pd - pc) * fx;
                return static_cast<std::uint8_t>(std::clamp(bottom + (top - bottom) * fy, 0.0f, 255.0f));
            };
            pixels.push_back({mix(a.r, b.r, c.r, d.r), mix(a.g, b.g, c.g, d.g), mix(a.b, b.b, c.b, d.b),
                              mix(a.a, b.a, c.a, d.a)});
        }
    }
    auto result = std::make_shared<Texture2D>(targetWidth, targetHeight, TextureFormat::RGBA32, true);
    result->SetPixels32(pixels);
    result->Apply();
    return result;
}

}  // namespace zorp::Project::Helper
