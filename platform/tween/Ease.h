#pragma once

#include <string_view>

namespace platform::tween {

// The overshoot of the back eases that the app's out-back growths use.
inline constexpr float kDefaultOvershoot = 1.70158f;

// Easing curves: f(0) = 0 and f(1) = 1; back and elastic curves leave 0..1 in between.
enum class Ease {
    Linear,
    InSine,
    OutSine,
    InOutSine,
    InQuad,
    OutQuad,
    InOutQuad,
    InCubic,
    OutCubic,
    InOutCubic,
    InQuart,
    OutQuart,
    InOutQuart,
    InQuint,
    OutQuint,
    InOutQuint,
    InExpo,
    OutExpo,
    InOutExpo,
    InCirc,
    OutCirc,
    InOutCirc,
    InBack,
    OutBack,
    InOutBack,
    InElastic,
    OutElastic,
    InOutElastic,
    InBounce,
    OutBounce,
    InOutBounce,
    Count
};

// The eased fraction for `t` in 0..1 (clamped). `overshoot` shapes the back eases only.
float Evaluate(Ease ease, float t, float overshoot = kDefaultOvershoot);

// "OutBack" and so on, for log lines and test names.
std::string_view EaseName(Ease ease);

}  // namespace platform::tween
