#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/engine/Color.h"
#include "platform/engine/Rect.h"
#include "platform/engine/Texture.h"

namespace platform::engine {

// Channel layouts of a texture's raw bytes, 8 bits a channel.
enum class TextureFormat { RGB24, RGBA32, ARGB32 };

int BytesPerPixel(TextureFormat format);

// A CPU-side image shared through std::shared_ptr. Pixels are stored row by row from the
// bottom row up (row 0 is the bottom, v = 0), in the byte layout of the format.
// Writes are kept at once; Apply marks them as the texture's new contents for renderers.
class Texture2D : public Texture {
  public:
    Texture2D(int width, int height, TextureFormat format = TextureFormat::RGBA32, bool mipChain = true);

    TextureFormat Format() const { return format_; }
    bool HasMipChain() const { return mipChain_; }
    int MipmapCount() const;

    // Out-of-range coordinates are wrapped or clamped by the wrap mode; formats without alpha read 1.
    Color GetPixel(int x, int y) const;
    // Out-of-range coordinates are ignored.
    void SetPixel(int x, int y, const Color& color);
    Color GetPixelBilinear(float u, float v) const { return SampleBilinear(u, v, GetWrapMode()); }

    // Whole texture, row 0 first; the setters need exactly Width() x Height() entries.
    std::vector<Color> GetPixels() const;
    void SetPixels(std::span<const Color> colors);
    std::vector<Color32> GetPixels32() const;
    void SetPixels32(std::span<const Color32> colors);

    std::span<const std::uint8_t> GetRawTextureData() const { return data_; }
    std::span<std::uint8_t> RawData() { return data_; }
    // Replaces every byte; the size must match the format and size exactly.
    void LoadRawTextureData(std::span<const std::uint8_t> bytes);

    void Apply(bool updateMipmaps = true);

    // New size (and format), contents cleared to zero.
    void Reinitialize(int width, int height);
    void Reinitialize(int width, int height, TextureFormat format, bool mipChain);
    void Resize(int width, int height) { Reinitialize(width, height); }

    // Copies `source` (pixels of the active render texture, or of the screen buffer when none is
    // active) to (destX, destY) of this texture. Parts outside either image are skipped with a warning.
    void ReadPixels(const Rect& source, int destX, int destY, bool recalculateMipMaps = true);

    Color32 GetTexel(int x, int y) const override;

  private:
    void Put(std::size_t index, Color32 c);

    TextureFormat format_;
    bool mipChain_;
    std::vector<std::uint8_t> data_;
};

}  // namespace platform::engine
