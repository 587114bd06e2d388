#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

#include "platform/engine/Color.h"
#include "platform/engine/Texture.h"

namespace platform::engine {

// Reads one texture the way the renderer does, straight from its stored bytes: by the texture's
// filter and wrap modes (trilinear as bilinear, with 8-bit weights), v = 0 at the bottom row. Without a
// texture it reads white. It borrows the texture's storage: keep the texture alive and unchanged in
// size while in use.
class TextureSampler {
public:
    explicit TextureSampler(const Texture* texture);

    bool HasTexture() const { return layout_ != Layout::White; }
    Color32 Sample32(float u, float v) const;
    Color Sample(float u, float v) const { return Sample32(u, v).ToColor(); }
    // `count` samples along a line: from (u, v), stepping (du, dv) per sample; as Sample32 each.
    void SampleSpan(float u, float v, float du, float dv, int count, Color32* out) const;

private:
    enum class Layout { White, Rgba, Rgb, Argb, Generic };

    // A texel as four bytes r, g, b, a from the lowest address up (the layout of Color32).
    template <Layout L>
    std::uint32_t Fetch(int x, int y) const;
    template <Layout L>
    Color32 SampleAs(float u, float v) const;
    template <Layout L>
    void SpanAs(float u, float v, float du, float dv, int count, Color32* out) const;
    static std::uint32_t Lerp(std::uint32_t a, std::uint32_t b, std::uint32_t weight);
    // The pair of neighbouring texel coordinates from `coordinate`, by the wrap mode.
    static void Pair(int coordinate, int size, bool repeat, int& first, int& second);
    static int Wrap(int coordinate, int size, bool repeat);

    const Texture* texture_ = nullptr;
    const std::uint8_t* bytes_ = nullptr;
    std::size_t byteCount_ = 0;
    Layout layout_ = Layout::White;
    int width_ = 1;
    int height_ = 1;
    bool bilinear_ = true;
    bool repeat_ = true;
};

static_assert(sizeof(Color32) == 4 && std::endian::native == std::endian::little,
              "texel packing assumes four bytes in little-endian order");

template <TextureSampler::Layout L>
inline std::uint32_t TextureSampler::Fetch(int x, int y) const {
    const std::size_t index =
        static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) + static_cast<std::size_t>(x);
    std::uint32_t t;
    if constexpr (L == Layout::Rgba) {
        std::memcpy(&t, bytes_ + index * 4, 4);
        return t;
    } else if constexpr (L == Layout::Rgb) {
        const std::size_t at = index * 3;
        if (at + 4 <= byteCount_) {
            std::memcpy(&t, bytes_ + at, 4);  // one load; the fourth byte is the next texel's
            return t | 0xFF000000u;
        }
        return bytes_[at] | (bytes_[at + 1] << 8) | (bytes_[at + 2] << 16) | 0xFF000000u;
    } else if constexpr (L == Layout::Argb) {
        std::memcpy(&t, bytes_ + index * 4, 4);
        return (t >> 8) | (t << 24);
    } else {
        return std::bit_cast<std::uint32_t>(texture_->GetTexel(x, y));
    }
}

// Per channel (a x (256 - w) + b x w) / 256, two channels at a time in 16-bit lanes.
inline std::uint32_t TextureSampler::Lerp(std::uint32_t a, std::uint32_t b, std::uint32_t weight) {
    constexpr std::uint32_t mask = 0x00FF00FFu;
    const std::uint32_t keep = 256 - weight;
    const std::uint32_t rb = (((a & mask) * keep + (b & mask) * weight + 0x00800080u) >> 8) & mask;
    const std::uint32_t ga =
        ((((a >> 8) & mask) * keep + ((b >> 8) & mask) * weight + 0x00800080u) >> 8) & mask;
    return rb | (ga << 8);
}

inline int TextureSampler::Wrap(int coordinate, int size, bool repeat) {
    if (coordinate >= 0 && coordinate < size) return coordinate;
    if (!repeat) return coordinate < 0 ? 0 : size - 1;
    const int m = coordinate % size;
    return m < 0 ? m + size : m;
}

inline void TextureSampler::Pair(int coordinate, int size, bool repeat, int& first, int& second) {
    if (static_cast<unsigned>(coordinate) < static_cast<unsigned>(size - 1)) {
        first = coordinate;
        second = coordinate + 1;
        return;
    }
    first = Wrap(coordinate, size, repeat);
    second = Wrap(coordinate + 1, size, repeat);
}

template <TextureSampler::Layout L>
inline Color32 TextureSampler::SampleAs(float u, float v) const {
    // Texel coordinates in 1/256 steps; far-out or broken values still give a defined texel.
    constexpr float limit = 1 << 22;
    float x = u * static_cast<float>(width_) * 256.0f, y = v * static_cast<float>(height_) * 256.0f;
    if (!(x >= -limit)) x = -limit;  // also NaN
    if (x > limit) x = limit;
    if (!(y >= -limit)) y = -limit;
    if (y > limit) y = limit;
    const auto floorInt = [](float f) {
        const int i = static_cast<int>(f);
        return f < static_cast<float>(i) ? i - 1 : i;
    };
    if (!bilinear_) {
        const int px = Wrap(floorInt(x) >> 8, width_, repeat_);
        const int py = Wrap(floorInt(y) >> 8, height_, repeat_);
        return std::bit_cast<Color32>(Fetch<L>(px, py));
    }
    const int fx = floorInt(x) - 128, fy = floorInt(y) - 128;  // from the texel centres
    const auto wx = static_cast<std::uint32_t>(fx & 255), wy = static_cast<std::uint32_t>(fy & 255);
    int xa, xb, ya, yb;
    Pair(fx >> 8, width_, repeat_, xa, xb);
    Pair(fy >> 8, height_, repeat_, ya, yb);
    const std::uint32_t bottom = Lerp(Fetch<L>(xa, ya), Fetch<L>(xb, ya), wx);
    const std::uint32_t top = Lerp(Fetch<L>(xa, yb), Fetch<L>(xb, yb), wx);
    return std::bit_cast<Color32>(Lerp(bottom, top, wy));
}

inline Color32 TextureSampler::Sample32(float u, float v) const {
    switch (layout_) {
        case Layout::Rgba:
            return SampleAs<Layout::Rgba>(u, v);
        case Layout::Rgb:
            return SampleAs<Layout::Rgb>(u, v);
        case Layout::Argb:
            return SampleAs<Layout::Argb>(u, v);
        case Layout::Generic:
            return SampleAs<Layout::Generic>(u, v);
        case Layout::White:
            break;
    }
    return {255, 255, 255, 255};
}

}  // namespace platform::engine
