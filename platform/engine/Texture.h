#pragma once

#include <cstdint>
#include <string>

#include "platform/engine/Color.h"
#include "platform/engine/Object.h"

namespace platform::engine {

enum class FilterMode { Point, Bilinear, Trilinear };
enum class TextureWrapMode { Repeat, Clamp };

// Base of everything a material or a blit can sample: textures and render textures.
// Texel (0, 0) is the lower-left corner; v = 0 is the bottom row.
class Texture : public Object {
  public:
    int Width() const { return width_; }
    int Height() const { return height_; }

    FilterMode GetFilterMode() const { return filterMode_; }
    void SetFilterMode(FilterMode mode) { filterMode_ = mode; }
    TextureWrapMode GetWrapMode() const { return wrapMode_; }
    void SetWrapMode(TextureWrapMode mode) { wrapMode_ = mode; }

    // Raises on every Apply or render into it, so a renderer can tell when its contents changed.
    std::uint64_t UpdateCount() const { return updateCount_; }

    // The stored texel; x and y must be inside the texture.
    virtual Color32 GetTexel(int x, int y) const = 0;

    // Samples at normalised (u, v) with the texture's filter mode (trilinear samples as bilinear:
    // there are no separate mip levels), addressing outside 0..1 by `wrap`.
    Color Sample(float u, float v, TextureWrapMode wrap) const;
    Color Sample(float u, float v) const { return Sample(u, v, wrapMode_); }
    // Bilinear whatever the filter mode, between the four texel centres around (u, v).
    Color SampleBilinear(float u, float v, TextureWrapMode wrap) const;

    // Maps an integer coordinate into 0..size-1 by the wrap mode.
    static int WrapCoordinate(int coordinate, int size, TextureWrapMode wrap);

  protected:
    Texture(std::string name, int width, int height);
    void SetSize(int width, int height);
    void MarkUpdated() { ++updateCount_; }

  private:
    int width_ = 0;
    int height_ = 0;
    FilterMode filterMode_ = FilterMode::Bilinear;
    TextureWrapMode wrapMode_ = TextureWrapMode::Repeat;
    std::uint64_t updateCount_ = 0;
};

}  // namespace platform::engine
