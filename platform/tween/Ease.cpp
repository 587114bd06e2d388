/*
 * Maps a progress fraction to an eased one through a table of functions indexed by the enum value.
 * Evaluate makes the index and `t` valid before the call, so the curves themselves can assume
 * 0..1. Every curve shares one signature, but only the back curves read the second argument. The
 * in-out curves are written as two halves that meet at 0.5.
 */
#include "platform/tween/Ease.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace platform::tween {
namespace {

using Curve = float (*)(float t, float s);

constexpr float kPi = std::numbers::pi_v<float>;

// Four parabolas with the same steepness, each shifted to its own low point. As n equals d
// squared, neighbouring arcs meet at height 1: at t = 1/d the first gives 1, and the second gives
// 0.25 + 0.75. Changing one constant alone opens a jump. At t = 0.5 the second arc applies and
// gives about 0.7656.
float Bounce(float t) {
    constexpr float n = 7.5625f;
    constexpr float d = 2.75f;
    if (t < 1.0f / d) return n * t * t;
    if (t < 2.0f / d) {
        t -= 1.5f / d;
        return n * t * t + 0.75f;
    }
    if (t < 2.5f / d) {
        t -= 2.25f / d;
        return n * t * t + 0.9375f;
    }
    t -= 2.625f / d;
    return n * t * t + 0.984375f;
}

float Power(float t, int n) {
    float r = 1.0f;
    for (int i = 0; i < n; ++i) r *= t;
    return r;
}
float InPow(float t, int n) {
    return Power(t, n);
}
float OutPow(float t, int n) {
    return 1.0f - Power(1.0f - t, n);
}
float InOutPow(float t, int n) {
    // The factor 2^(n-1) makes the first half reach exactly 0.5 in the middle. For n = 2, t = 0.25
    // gives 2 * 0.0625 = 0.125, and t = 0.75 mirrors it with 1 - 0.25 / 2 = 0.875.
    return t < 0.5f ? Power(2.0f, n - 1) * Power(t, n) : 1.0f - Power(-2.0f * t + 2.0f, n) / 2.0f;
}

// Indexed by Ease; the order must follow the enum.
constexpr std::array<std::pair<std::string_view, Curve>, static_cast<std::size_t>(Ease::Count)> kCurves{{
    {"Linear", [](float t, float) { return t; }},
    {"InSine", [](float t, float) { return 1.0f - std::cos(t * kPi / 2.0f); }},
    {"OutSine", [](float t, float) { return std::sin(t * kPi / 2.0f); }},
    {"InOutSine", [](float t, float) { return -(std::cos(kPi * t) - 1.0f) / 2.0f; }},
    {"InQuad", [](float t, float) { return InPow(t, 2); }},
    {"OutQuad", [](float t, float) { return OutPow(t, 2); }},
    {"InOutQuad", [](float t, float) { return InOutPow(t, 2); }},
    {"InCubic", [](float t, float) { return InPow(t, 3); }},
    {"OutCubic", [](float t, float) { return OutPow(t, 3); }},
    {"InOutCubic", [](float t, float) { return InOutPow(t, 3); }},
    {"InQuart", [](float t, float) { return InPow(t, 4); }},
    {"OutQuart", [](float t, float) { return OutPow(t, 4); }},
    {"InOutQuart", [](float t, float) { return InOutPow(t, 4); }},
    {"InQuint", [](float t, float) { return InPow(t, 5); }},
    {"OutQuint", [](float t, float) { return OutPow(t, 5); }},
    {"InOutQuint", [](float t, float) { return InOutPow(t, 5); }},
    {"InExpo", [](float t, float) { return t <= 0.0f ? 0.0f : std::pow(2.0f, 10.0f * t - 10.0f); }},
    {"OutExpo", [](float t, float) { return t >= 1.0f ? 1.0f : 1.0f - std::pow(2.0f, -10.0f * t); }},
    {"InOutExpo",
     [](float t, float) {
         // The exponential never reaches its limits: at t = 0 the formula would give 2^-10 / 2,
         // about 0.0005, so both ends are returned exactly.
         if (t <= 0.0f) return 0.0f;
         if (t >= 1.0f) return 1.0f;
         return t < 0.5f ? std::pow(2.0f, 20.0f * t - 10.0f) / 2.0f
                         : (2.0f - std::pow(2.0f, -20.0f * t + 10.0f)) / 2.0f;
     }},
    {"InCirc", [](float t, float) { return 1.0f - std::sqrt(1.0f - t * t); }},
    {"OutCirc", [](float t, float) { return std::sqrt(1.0f - (t - 1.0f) * (t - 1.0f)); }},
    {"InOutCirc",
     [](float t, float) {
         // The first half needs 4t² up to 1 and the second takes over from there, so neither root
         // gets a negative argument.
         return t < 0.5f ? (1.0f - std::sqrt(1.0f - 4.0f * t * t)) / 2.0f
                         : (std::sqrt(1.0f - (-2.0f * t + 2.0f) * (-2.0f * t + 2.0f)) + 1.0f) / 2.0f;
     }},
    {"InBack", [](float t, float s) { return t * t * ((s + 1.0f) * t - s); }},
    {"OutBack",
     [](float t, float s) {
         // Measured back from the end: u runs from -1 to 0. At t = 0 the terms give 1 - (s + 1) +
         // s = 0 for any overshoot. With s = 1.70158, t = 0.5 gives about 1.088, already past the
         // target.
         const float u = t - 1.0f;
         return 1.0f + (s + 1.0f) * u * u * u + s * u * u;
     }},
    {"InOutBack",
     [](float t, float s) {
         // Both halves must use the same scaled overshoot. At t = 0.5, u is -1 and the second
         // formula gives (-(c + 1) + c + 2) / 2 = 0.5, whatever c is.
         const float c = s * 1.525f;
         if (t < 0.5f) return (4.0f * t * t * ((c + 1.0f) * 2.0f * t - c)) / 2.0f;
         const float u = 2.0f * t - 2.0f;
         return (u * u * ((c + 1.0f) * u + c) + 2.0f) / 2.0f;
     }},
    {"InElastic",
     [](float t, float) {
         // Without the exact return, t = 0 would give about -0.0005, as the decaying wave is small
         // there but not zero.
         if (t <= 0.0f) return 0.0f;
         if (t >= 1.0f) return 1.0f;
         return -std::pow(2.0f, 10.0f * t - 10.0f) * std::sin((t * 10.0f - 10.75f) * (2.0f * kPi / 3.0f));
     }},
    {"OutElastic",
     [](float t, float) {
         if (t <= 0.0f) return 0.0f;
         if (t >= 1.0f) return 1.0f;
         // The 0.75 shift starts the sine at -1, so the curve leaves from 0; it then swings around
         // 1 with a period of 0.3 in t.
         return std::pow(2.0f, -10.0f * t) * std::sin((t * 10.0f - 0.75f) * (2.0f * kPi / 3.0f)) + 1.0f;
     }},
    {"InOutElastic",
     [](float t, float) {
         if (t <= 0.0f) return 0.0f;
         if (t >= 1.0f) return 1.0f;
         // Both halves share this wave. At t = 0.5 it is -1, which makes each half give 0.5.
         const float w = std::sin((20.0f * t - 11.125f) * (2.0f * kPi / 4.5f));
         return t < 0.5f ? -(std::pow(2.0f, 20.0f * t - 10.0f) * w) / 2.0f
                         : (std::pow(2.0f, -20.0f * t + 10.0f) * w) / 2.0f + 1.0f;
     }},
    {"InBounce", [](float t, float) { return 1.0f - Bounce(1.0f - t); }},
    {"OutBounce", [](float t, float) { return Bounce(t); }},
    {"InOutBounce",
     [](float t, float) {
         // Each half runs a full bounce at double speed and half height, the first one mirrored.
         // At t = 0.25 it gives (1 - Bounce(0.5)) / 2, about 0.117.
         return t < 0.5f ? (1.0f - Bounce(1.0f - 2.0f * t)) / 2.0f : (1.0f + Bounce(2.0f * t - 1.0f)) / 2.0f;
     }},
}};

bool Known(Ease ease) {
    // A negative enum value becomes a huge unsigned index, so one comparison rejects both ends,
    // and Ease::Count too.
    const auto index = static_cast<std::size_t>(ease);
    return index < kCurves.size();
}

}  // namespace

float Evaluate(Ease ease, float t, float overshoot) {
    if (!Known(ease)) ease = Ease::Linear;
    if (!(t > 0.0f)) t = 0.0f;  // also NaN
    // The upper clamp also protects the circular curves, where t above 1 would put a negative
    // number under the root.
    t = std::min(t, 1.0f);
    return kCurves[static_cast<std::size_t>(ease)].second(t, overshoot);
}

std::string_view EaseName(Ease ease) {
    return Known(ease) ? kCurves[static_cast<std::size_t>(ease)].first : std::string_view("Unknown");
}

}  // namespace platform::tween
