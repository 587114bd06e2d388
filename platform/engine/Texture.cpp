/*
 * Turns normalised coordinates into colours by way of the texels a subclass returns from GetTexel.
 * Sample either picks one texel or hands over to SampleBilinear, which blends four. Both go
 * through ToIndex and then WrapCoordinate, so GetTexel receives indices inside the texture.
 */
#include "platform/engine/Texture.h"

#include <cmath>
#include <stdexcept>
#include <utility>

namespace platform::engine {
namespace {

// Float texel coordinates come from UVs a mesh may push far out; keep the cast defined.
int ToIndex(float f) {
    // Stopping at 2^30 also leaves room for the x0 + 1 in SampleBilinear without int overflow.
    constexpr float limit = 1 << 30;
    // The negated test catches NaN too, which becomes 0.
    if (!(f > -limit)) return f != f ? 0 : -(1 << 30);
    if (f > limit) return 1 << 30;
    return static_cast<int>(f);
}

}  // namespace

Texture::Texture(std::string name, int width, int height) : Object(std::move(name)) {
    SetSize(width, height);
}

void Texture::SetSize(int width, int height) {
    // Checked before assignment, so a refused resize keeps the old size.
    if (width <= 0 || height <= 0) {
        throw std::invalid_argument("Texture size must be positive, got " + std::to_string(width) + " x " +
                                    std::to_string(height));
    }
    width_ = width;
    height_ = height;
}

int Texture::WrapCoordinate(int coordinate, int size, TextureWrapMode wrap) {
    if (wrap == TextureWrapMode::Clamp)
        return coordinate < 0 ? 0 : (coordinate >= size ? size - 1 : coordinate);
    // The remainder takes the coordinate's sign: -1 % 4 is -1, shifted to 3.
    const int m = coordinate % size;
    return m < 0 ? m + size : m;
}

Color Texture::Sample(float u, float v, TextureWrapMode wrap) const {
    if (filterMode_ == FilterMode::Point) {
        // Floor rather than truncation: -0.25 must land on texel -1, not 0.
        const int x = ToIndex(std::floor(u * static_cast<float>(width_)));
        const int y = ToIndex(std::floor(v * static_cast<float>(height_)));
        return GetTexel(WrapCoordinate(x, width_, wrap), WrapCoordinate(y, height_, wrap)).ToColor();
    }
    return SampleBilinear(u, v, wrap);
}

Color Texture::SampleBilinear(float u, float v, TextureWrapMode wrap) const {
    // Texel centres lie at half coordinates, hence the 0.5. At width 4, u = 0.5 gives x = 1.5, an
    // even blend of texels 1 and 2; u = 0 gives -0.5, which blends 3 with 0 under Repeat.
    const float x = u * static_cast<float>(width_) - 0.5f;
    const float y = v * static_cast<float>(height_) - 0.5f;
    const float fx0 = std::floor(x);
    const float fy0 = std::floor(y);
    const float tx = x - fx0;
    const float ty = y - fy0;
    const int x0 = ToIndex(fx0);
    const int y0 = ToIndex(fy0);
    const int xa = WrapCoordinate(x0, width_, wrap);
    const int xb = WrapCoordinate(x0 + 1, width_, wrap);
    const int ya = WrapCoordinate(y0, height_, wrap);
    const int yb = WrapCoordinate(y0 + 1, height_, wrap);
    const Color bottom = Color::LerpUnclamped(GetTexel(xa, ya).ToColor(), GetTexel(xb, ya).ToColor(), tx);
    const Color top = Color::LerpUnclamped(GetTexel(xa, yb).ToColor(), GetTexel(xb, yb).ToColor(), tx);
    return Color::LerpUnclamped(bottom, top, ty);
}

}  // namespace platform::engine
