/*
 * Holds colours in two forms, float channels for arithmetic and bytes for storage, and converts
 * between them. The operators treat the four channels separately, alpha included, and do not
 * clamp, so sums and products can leave 0..1. Going to bytes through Color32::From clamps and
 * rounds, which loses precision; coming back through ToColor only divides by 255. A byte colour
 * therefore survives the round trip, while a float colour generally does not.
 */
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace platform::engine {

// A colour with float channels, nominally 0..1 (values outside are kept until packed).
struct Color {
    float r = 0.0f;
    float g = 0.0f;
    float b = 0.0f;
    // A default-built colour is fully transparent, whereas the constructor given three channels
    // fills in an alpha of 1.
    float a = 0.0f;

    constexpr Color() = default;
    constexpr Color(float red, float green, float blue, float alpha = 1.0f)
        : r(red), g(green), b(blue), a(alpha) {}

    static constexpr Color White() { return {1.0f, 1.0f, 1.0f, 1.0f}; }
    static constexpr Color Black() { return {0.0f, 0.0f, 0.0f, 1.0f}; }
    static constexpr Color Clear() { return {0.0f, 0.0f, 0.0f, 0.0f}; }
    static constexpr Color Red() { return {1.0f, 0.0f, 0.0f, 1.0f}; }
    static constexpr Color Green() { return {0.0f, 1.0f, 0.0f, 1.0f}; }
    static constexpr Color Blue() { return {0.0f, 0.0f, 1.0f, 1.0f}; }

    // Linear interpolation with t clamped to 0..1.
    static Color Lerp(const Color& from, const Color& to, float t) {
        t = std::clamp(t, 0.0f, 1.0f);
        return LerpUnclamped(from, to, t);
    }
    // Nothing limits t here: going from 0.2 to 0.6 with t at 1.5 gives 0.2 + 0.4 * 1.5 = 0.8.
    static constexpr Color LerpUnclamped(const Color& from, const Color& to, float t) {
        return {from.r + (to.r - from.r) * t, from.g + (to.g - from.g) * t, from.b + (to.b - from.b) * t,
                from.a + (to.a - from.a) * t};
    }

    friend constexpr Color operator+(const Color& x, const Color& y) {
        return {x.r + y.r, x.g + y.g, x.b + y.b, x.a + y.a};
    }
    friend constexpr Color operator-(const Color& x, const Color& y) {
        return {x.r - y.r, x.g - y.g, x.b - y.b, x.a - y.a};
    }
    friend constexpr Color operator*(const Color& x, const Color& y) {
        return {x.r * y.r, x.g * y.g, x.b * y.b, x.a * y.a};
    }
    friend constexpr Color operator*(const Color& x, float s) { return {x.r * s, x.g * s, x.b * s, x.a * s}; }
    friend constexpr Color operator*(float s, const Color& x) { return x * s; }
    friend constexpr Color operator/(const Color& x, float s) { return {x.r / s, x.g / s, x.b / s, x.a / s}; }
    // Exact float comparison: colours that pack to the same bytes can still differ here.
    friend constexpr bool operator==(const Color&, const Color&) = default;
};

// A colour with 8-bit channels, as textures store it.
struct Color32 {
    std::uint8_t r = 0;
    std::uint8_t g = 0;
    std::uint8_t b = 0;
    std::uint8_t a = 0;

    constexpr Color32() = default;
    constexpr Color32(std::uint8_t red, std::uint8_t green, std::uint8_t blue, std::uint8_t alpha = 255)
        : r(red), g(green), b(blue), a(alpha) {}

    // Channels are clamped to 0..1 and rounded to the nearest step of 1/255.
    static std::uint8_t Pack(float channel) {
        if (!(channel > 0.0f)) return 0;  // also NaN
        if (channel >= 1.0f) return 255;
        // The early returns leave only values between 0 and 1, so the result fits a byte. For 0.5
        // the product is 127.5, which lround takes up to 128.
        return static_cast<std::uint8_t>(std::lround(channel * 255.0f));
    }
    static Color32 From(const Color& c) { return {Pack(c.r), Pack(c.g), Pack(c.b), Pack(c.a)}; }
    constexpr Color ToColor() const { return {r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f}; }

    friend constexpr bool operator==(const Color32&, const Color32&) = default;
};

}  // namespace platform::engine
