/*
 * Builds the small scenes and images the rendering tests work on, and measures what comes out of
 * them. A typical test fills a texture from a function of the pixel, wraps it in a material, puts
 * that on a mesh object, adds a camera with its own target and runs a frame before reading that
 * target. Results are read either as one pixel at a screen point or as an error figure over a
 * whole image.
 */
#pragma once

#include <algorithm>
#include <cmath>
#include <functional>
#include <glm/vec3.hpp>
#include <memory>
#include <string>

#include "platform/engine/Camera.h"
#include "platform/engine/Color.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Material.h"
#include "platform/engine/Mesh.h"
#include "platform/engine/MeshFilter.h"
#include "platform/engine/MeshRenderer.h"
#include "platform/engine/RenderTexture.h"
#include "platform/engine/Texture2D.h"
#include "platform/engine/Transform.h"
#include "tests/support/FrameDriver.h"

namespace rendertest {

using platform::engine::Camera;
using platform::engine::Color;
using platform::engine::Color32;
using platform::engine::GameObject;
using platform::engine::Material;
using platform::engine::Mesh;
using platform::engine::MeshFilter;
using platform::engine::MeshRenderer;
using platform::engine::RenderTexture;
using platform::engine::Texture2D;

inline constexpr Color32 kRed{255, 0, 0, 255};
inline constexpr Color32 kGreen{0, 255, 0, 255};
inline constexpr Color32 kBlue{0, 0, 255, 255};
inline constexpr Color32 kYellow{255, 255, 0, 255};

// Calls `at` once per pixel, row by row from y = 0, and applies once after the last write.
inline std::shared_ptr<Texture2D> MakeTexture(
    int width, int height, const std::function<Color32(int, int)>& at,
    platform::engine::TextureFormat format = platform::engine::TextureFormat::RGBA32) {
    auto texture = std::make_shared<Texture2D>(width, height, format, false);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) texture->SetPixel(x, y, at(x, y).ToColor());
    texture->Apply();
    return texture;
}

// Red lower-left, green lower-right, blue upper-left, yellow upper-right: any flip or mirror shows.
inline std::shared_ptr<Texture2D> QuadrantTexture(int size = 64) {
    return MakeTexture(size, size, [size](int x, int y) {
        // With size 64 the split falls at 32: x 31 is still left, x 32 is right. An odd size gives
        // the extra column and row to the right and top.
        const bool right = x >= size / 2, top = y >= size / 2;
        return top ? (right ? kYellow : kBlue) : (right ? kGreen : kRed);
    });
}

// A smooth pattern with detail in both directions, for image comparisons.
inline std::shared_ptr<Texture2D> PatternTexture(int width, int height) {
    return MakeTexture(width, height, [width, height](int x, int y) {
        // The half offset takes the pixel's centre, so u stays strictly between 0 and 1. At width
        // 64, x 0 gives u 0.0078 and red 2, x 63 gives u 0.992 and red 253.
        const double u = (x + 0.5) / width, v = (y + 0.5) / height;
        // The value has to lie in 0..1 for the result to fit a byte; the blue wave is scaled and
        // shifted by 0.5 for that reason.
        const auto channel = [](double value) {
            return static_cast<std::uint8_t>(std::lround(value * 255.0));
        };
        return Color32(channel(u), channel(v),
                       channel(0.5 + 0.5 * std::sin(6.283 * 3 * u) * std::cos(6.283 * 2 * v)));
    });
}

inline std::shared_ptr<Material> TexturedMaterial(std::shared_ptr<platform::engine::Texture> texture) {
    auto material = std::make_shared<Material>();
    material->SetMainTexture(std::move(texture));
    return material;
}

// An object drawing `mesh` with `material`.
inline GameObject* MakeMeshObject(const std::string& name, std::shared_ptr<Mesh> mesh,
                                  std::shared_ptr<Material> material, glm::vec3 position = glm::vec3(0.0f)) {
    GameObject* object = GameObject::Create(name);
    object->Transform()->SetPosition(position);
    object->AddComponent<MeshFilter>()->SetSharedMesh(std::move(mesh));
    object->AddComponent<MeshRenderer>()->SetSharedMaterial(std::move(material));
    return object;
}

// A camera at `position` turned by `euler` degrees, drawing into its own width x height target.
inline Camera* MakeCamera(const std::string& name, int width, int height,
                          glm::vec3 position = glm::vec3(0.0f), glm::vec3 euler = glm::vec3(0.0f)) {
    GameObject* object = GameObject::Create(name);
    object->Transform()->SetPosition(position);
    object->Transform()->SetEulerAngles(euler);
    Camera* camera = object->AddComponent<Camera>();
    camera->CreateTargetTexture(width, height, 24);
    // Uncovered pixels then read black, which the tests use to tell background from drawn colour.
    camera->SetBackgroundColor(Color::Black());
    camera->SetClearFlags(platform::engine::CameraClearFlags::SolidColor);
    return camera;
}

// Pixel x covers the range from x up to x + 1, so a point at 12.7 reads column 12. A point outside
// the image reads the nearest border pixel: -3.2 floors to -4 and is clamped to 0.
inline Color32 PixelAt(const RenderTexture& target, glm::vec2 point) {
    const int x = std::clamp(static_cast<int>(std::floor(point.x)), 0, target.Width() - 1);
    const int y = std::clamp(static_cast<int>(std::floor(point.y)), 0, target.Height() - 1);
    return target.GetTexel(x, y);
}

// Peak signal-to-noise ratio over RGB, in dB (99 for identical images).
inline double Psnr(const platform::engine::Texture& a, const platform::engine::Texture& b) {
    // The loop runs over the size of `a` and reads `b` at the same coordinates, so both images
    // should have one size. Alpha does not count.
    double sum = 0.0;
    for (int y = 0; y < a.Height(); ++y) {
        for (int x = 0; x < a.Width(); ++x) {
            const Color32 p = a.GetTexel(x, y), q = b.GetTexel(x, y);
            const double dr = p.r - q.r, dg = p.g - q.g, db = p.b - q.b;
            sum += dr * dr + dg * dg + db * db;
        }
    }
    // If every channel is off by one step, the mean squared error is 1 and the result about 48.1
    // dB. An error of zero is caught below, before it can become a divisor.
    const double mse = sum / (3.0 * a.Width() * a.Height());
    return mse <= 0.0 ? 99.0 : 10.0 * std::log10(255.0 * 255.0 / mse);
}

class RenderTest : public testsupport::FrameTest {};

}  // namespace rendertest
