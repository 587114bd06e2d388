/*
 * Binds to a texture once, then fills runs of samples from the cached pointer, size and modes. The
 * constructor picks a layout from the texture's concrete type, and SampleSpan turns it into a
 * template argument, so the loops do not branch on the format for each texel. A bilinear run that
 * stays inside the texel grid is stepped in fixed point; any other run goes sample by sample
 * through SampleAs. Modes and size are read only at construction, so a change to them needs a new
 * sampler.
 */
#include "platform/engine/TextureSampler.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/RenderTexture.h"
#include "platform/engine/Texture2D.h"

namespace platform::engine {

TextureSampler::TextureSampler(const Texture* texture) : texture_(texture) {
    // The member defaults then stay in force: the White layout, under which no texel is fetched.
    if (!texture_) return;
    width_ = texture_->Width();
    height_ = texture_->Height();
    bilinear_ = texture_->GetFilterMode() != FilterMode::Point;
    // Every mode other than Repeat is handled as clamping to the edge texel.
    repeat_ = texture_->GetWrapMode() == TextureWrapMode::Repeat;
    // Kept for texture types not matched below, which are read through the virtual GetTexel
    // instead of raw bytes.
    layout_ = Layout::Generic;
    if (const auto* t2 = dynamic_cast<const Texture2D*>(texture_)) {
        bytes_ = t2->GetRawTextureData().data();
        byteCount_ = t2->GetRawTextureData().size();
        switch (t2->Format()) {
            case TextureFormat::RGB24:
                layout_ = Layout::Rgb;
                break;
            case TextureFormat::RGBA32:
                layout_ = Layout::Rgba;
                break;
            case TextureFormat::ARGB32:
                layout_ = Layout::Argb;
                break;
        }
    } else if (const auto* rt = dynamic_cast<const RenderTexture*>(texture_)) {
        bytes_ = reinterpret_cast<const std::uint8_t*>(rt->Pixels().data());
        byteCount_ = rt->Pixels().size() * sizeof(Color32);
        layout_ = Layout::Rgba;
    }
}

template <TextureSampler::Layout L>
void TextureSampler::SpanAs(float u, float v, float du, float dv, int count, Color32* out) const {
    // Texel coordinates in 1/65536 steps, stepped exactly; the per-sample path is taken wherever a
    // sample could need wrapping or clamping, or the numbers leave a safe range.
    const double w = width_, h = height_;
    // Texel centres lie at half steps, hence the 0.5: with width 4, u = 0.375 gives x0 = 1.0, the
    // centre of texel 1.
    const double x0 = u * w - 0.5, y0 = v * h - 0.5;
    const double dx = du * w, dy = dv * h;
    const double x1 = x0 + dx * (count - 1), y1 = y0 + dy * (count - 1);
    // Coordinates change linearly, so testing the two ends covers the samples between. The upper
    // bound leaves room for the neighbour at xa + 1; a texture one texel wide or high therefore
    // always takes the slower path.
    const bool inside = std::min(x0, x1) >= 0.0 && std::max(x0, x1) < w - 1.0 && std::min(y0, y1) >= 0.0 &&
                        std::max(y0, y1) < h - 1.0;
    if (!bilinear_ || !inside) {
        for (int i = 0; i < count; ++i) out[i] = SampleAs<L>(u + du * i, v + dv * i);
        return;
    }
    constexpr double one = 65536.0;
    // Sixteen fraction bits: x = 2.25 becomes 147456, which gives texel 2 by >> 16 and weight 64
    // of 256 by >> 8 and the mask.
    auto fx = static_cast<std::int64_t>(std::llround(x0 * one));
    auto fy = static_cast<std::int64_t>(std::llround(y0 * one));
    const auto sx = static_cast<std::int64_t>(std::llround(dx * one));
    const auto sy = static_cast<std::int64_t>(std::llround(dy * one));
    for (int i = 0; i < count; ++i, fx += sx, fy += sy) {
        // Rounding of the steps can carry the last samples a hair past the checked range.
        const int xa = std::clamp(static_cast<int>(fx >> 16), 0, width_ - 2);
        const int ya = std::clamp(static_cast<int>(fy >> 16), 0, height_ - 2);
        const auto wx = static_cast<std::uint32_t>((fx >> 8) & 255);
        const auto wy = static_cast<std::uint32_t>((fy >> 8) & 255);
        const std::uint32_t bottom = Lerp(Fetch<L>(xa, ya), Fetch<L>(xa + 1, ya), wx);
        const std::uint32_t top = Lerp(Fetch<L>(xa, ya + 1), Fetch<L>(xa + 1, ya + 1), wx);
        out[i] = std::bit_cast<Color32>(Lerp(bottom, top, wy));
    }
}

void TextureSampler::SampleSpan(float u, float v, float du, float dv, int count, Color32* out) const {
    switch (layout_) {
        case Layout::Rgba:
            return SpanAs<Layout::Rgba>(u, v, du, dv, count, out);
        case Layout::Rgb:
            return SpanAs<Layout::Rgb>(u, v, du, dv, count, out);
        case Layout::Argb:
            return SpanAs<Layout::Argb>(u, v, du, dv, count, out);
        case Layout::Generic:
            return SpanAs<Layout::Generic>(u, v, du, dv, count, out);
        case Layout::White:
            break;
    }
    std::fill(out, out + count, Color32(255, 255, 255, 255));
}

}  // namespace platform::engine
