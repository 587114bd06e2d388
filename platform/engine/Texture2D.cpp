/*
 * Holds an image as one packed byte array and converts between its channel orders and the engine's
 * colour types. Colours leave through GetTexel and enter through Put, so those two switches hold
 * the channel order; only the raw accessors pass bytes through as they are. Neither of the two
 * checks its position: GetPixel wraps first, while SetPixel and ReadPixels skip what falls
 * outside. The index arithmetic rests on the array being width x height x bytes per pixel, which
 * the constructor and Reinitialize set up.
 */
#include "platform/engine/Texture2D.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <stdexcept>
#include <string>

#include "platform/engine/Log.h"
#include "platform/engine/RenderTexture.h"

namespace platform::engine {

// Anything other than RGB24 counts as four bytes, so a format of another size needs a case here as
// well as in GetTexel and Put.
int BytesPerPixel(TextureFormat format) {
    return format == TextureFormat::RGB24 ? 3 : 4;
}

Texture2D::Texture2D(int width, int height, TextureFormat format, bool mipChain)
    : Texture("", width, height), format_(format), mipChain_(mipChain) {
    // The factors are widened to size_t before multiplying, so the product of a large width and
    // height does not overflow int.
    data_.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * BytesPerPixel(format),
                 0);
}

int Texture2D::MipmapCount() const {
    if (!mipChain_) return 1;
    // bit_width is floor(log2(n)) + 1, the number of halvings down to one texel: 256 x 64 gives 9
    // levels, 5 x 3 gives 3. The levels are only counted; data_ has room for the full-size one
    // alone.
    return std::bit_width(static_cast<unsigned>(std::max(Width(), Height())));
}

Color32 Texture2D::GetTexel(int x, int y) const {
    // Row-major offset: in an RGBA32 texture 4 wide, texel (1, 2) starts at byte (2 * 4 + 1) * 4 =
    // 36.
    const std::size_t i = (static_cast<std::size_t>(y) * Width() + x) * BytesPerPixel(format_);
    const std::uint8_t* p = data_.data() + i;
    switch (format_) {
        case TextureFormat::RGB24:
            return {p[0], p[1], p[2], 255};
        case TextureFormat::RGBA32:
            return {p[0], p[1], p[2], p[3]};
        case TextureFormat::ARGB32:
            return {p[1], p[2], p[3], p[0]};
    }
    return {};
}

// The index counts texels, not bytes, in the same row-major order that GetTexel uses.
void Texture2D::Put(std::size_t index, Color32 c) {
    std::uint8_t* p = data_.data() + index * BytesPerPixel(format_);
    switch (format_) {
        case TextureFormat::RGB24:
            p[0] = c.r, p[1] = c.g, p[2] = c.b;
            break;
        case TextureFormat::RGBA32:
            p[0] = c.r, p[1] = c.g, p[2] = c.b, p[3] = c.a;
            break;
        case TextureFormat::ARGB32:
            p[0] = c.a, p[1] = c.r, p[2] = c.g, p[3] = c.b;
            break;
    }
}

Color Texture2D::GetPixel(int x, int y) const {
    return GetTexel(WrapCoordinate(x, Width(), GetWrapMode()), WrapCoordinate(y, Height(), GetWrapMode()))
        .ToColor();
}

void Texture2D::SetPixel(int x, int y, const Color& color) {
    // Without the x test, x == Width() would land on the first texel of the next row instead of
    // failing.
    if (x < 0 || y < 0 || x >= Width() || y >= Height()) return;
    Put(static_cast<std::size_t>(y) * Width() + x, Color32::From(color));
}

std::vector<Color> Texture2D::GetPixels() const {
    std::vector<Color> out;
    out.reserve(static_cast<std::size_t>(Width()) * Height());
    for (int y = 0; y < Height(); ++y)
        for (int x = 0; x < Width(); ++x) out.push_back(GetTexel(x, y).ToColor());
    return out;
}

std::vector<Color32> Texture2D::GetPixels32() const {
    std::vector<Color32> out;
    out.reserve(static_cast<std::size_t>(Width()) * Height());
    for (int y = 0; y < Height(); ++y)
        for (int x = 0; x < Width(); ++x) out.push_back(GetTexel(x, y));
    return out;
}

namespace {

// Runs before the bulk setters write anything, so a wrong count throws and leaves the texture as
// it was.
void CheckCount(std::size_t given, int width, int height, const char* what) {
    const std::size_t expected = static_cast<std::size_t>(width) * height;
    if (given != expected) {
        throw std::invalid_argument(std::string(what) + ": " + std::to_string(given) + " pixels for a " +
                                    std::to_string(width) + " x " + std::to_string(height) + " texture");
    }
}

}  // namespace

void Texture2D::SetPixels(std::span<const Color> colors) {
    CheckCount(colors.size(), Width(), Height(), "SetPixels");
    for (std::size_t i = 0; i < colors.size(); ++i) Put(i, Color32::From(colors[i]));
}

void Texture2D::SetPixels32(std::span<const Color32> colors) {
    CheckCount(colors.size(), Width(), Height(), "SetPixels32");
    for (std::size_t i = 0; i < colors.size(); ++i) Put(i, colors[i]);
}

void Texture2D::LoadRawTextureData(std::span<const std::uint8_t> bytes) {
    if (bytes.size() != data_.size()) {
        throw std::invalid_argument("LoadRawTextureData: " + std::to_string(bytes.size()) +
                                    " bytes, expected " + std::to_string(data_.size()));
    }
    std::copy(bytes.begin(), bytes.end(), data_.begin());
}

void Texture2D::Apply(bool /*updateMipmaps*/) {
    MarkUpdated();
}

void Texture2D::Reinitialize(int width, int height) {
    Reinitialize(width, height, format_, mipChain_);
}

void Texture2D::Reinitialize(int width, int height, TextureFormat format, bool mipChain) {
    SetSize(width, height);
    format_ = format;
    mipChain_ = mipChain;
    // This may move the storage, so spans taken from the raw accessors, and any TextureSampler
    // built earlier, must not be used afterwards.
    data_.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * BytesPerPixel(format),
                 0);
}

void Texture2D::ReadPixels(const Rect& source, int destX, int destY, bool /*recalculateMipMaps*/) {
    std::shared_ptr<RenderTexture> target = RenderTexture::Active();
    if (!target) target = RenderTexture::BackBuffer();
    if (!target) {
        Log::Error("ReadPixels: no render texture is active and there is no screen buffer to read");
        return;
    }
    // Rounding rather than truncating keeps a computed edge such as 9.9999 at 10. A width or
    // height that rounds to zero or below copies nothing and gives no warning.
    const auto sx = static_cast<int>(std::lround(source.x));
    const auto sy = static_cast<int>(std::lround(source.y));
    const auto w = static_cast<int>(std::lround(source.width));
    const auto h = static_cast<int>(std::lround(source.height));
    bool clipped = false;
    for (int row = 0; row < h; ++row) {
        for (int col = 0; col < w; ++col) {
            const int fromX = sx + col, fromY = sy + row, toX = destX + col, toY = destY + row;
            // Both ends are tested for each pixel, so the overlapping part is still copied and the
            // other destination texels keep their old values.
            if (fromX < 0 || fromY < 0 || fromX >= target->Width() || fromY >= target->Height() || toX < 0 ||
                toY < 0 || toX >= Width() || toY >= Height()) {
                clipped = true;
                continue;
            }
            // Put repacks the colour into this texture's own format, which drops alpha for RGB24.
            Put(static_cast<std::size_t>(toY) * Width() + toX, target->GetTexel(fromX, fromY));
        }
    }
    if (clipped) Log::Warning("ReadPixels: part of the rectangle lies outside the source or the texture");
}

}  // namespace platform::engine
