#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/engine/Texture2D.h"

namespace platform::media {

// PNG and JPEG files to and from textures. Files hold the top row first; textures the bottom row
// first (row 0), so every encode and decode flips.
class ImageConversion {
  public:
    static constexpr int DefaultJpegQuality = 75;

    // Keeps the texture's channels (RGB, RGBA or ARGB). Throws std::runtime_error on failure.
    static std::vector<std::uint8_t> EncodeToPNG(const engine::Texture2D& texture);
    // Drops alpha. Quality 1..100. Throws std::runtime_error on failure.
    static std::vector<std::uint8_t> EncodeToJPG(const engine::Texture2D& texture,
                                                 int quality = DefaultJpegQuality);

    // Decodes PNG (into RGBA32) or JPEG (into RGB24), told apart by their content, replacing the
    // texture's size, format and pixels. On failure the texture is left as it was, false is
    // returned and `error` (if given) says why.
    static bool LoadImage(engine::Texture2D& texture, std::span<const std::uint8_t> bytes,
                          std::string* error = nullptr);
    // The same into a new texture without mipmaps; null on failure.
    static std::shared_ptr<engine::Texture2D> LoadImage(std::span<const std::uint8_t> bytes,
                                                        std::string* error = nullptr);

    static bool IsPng(std::span<const std::uint8_t> bytes);
    static bool IsJpeg(std::span<const std::uint8_t> bytes);

    // Largest width x height a decode accepts, against hostile files.
    static constexpr std::int64_t MaxPixels = std::int64_t{1} << 26;
};

}  // namespace platform::media
