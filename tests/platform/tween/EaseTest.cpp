/*
 * Checks the easing curves by calling Evaluate directly, without running any tween. One test
 * covers the ends of every curve and inputs outside the range, one compares chosen points with
 * computed values, and the last follows the shape of OutBack along its whole length.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "platform/tween/Ease.h"

namespace {

using platform::tween::Ease;
using platform::tween::EaseName;
using platform::tween::Evaluate;

TEST(EaseTest, EveryEaseStartsAtZeroAndEndsAtOne) {
    // Ease values run without gaps from 0 to Count, so an ease added before Count is covered here
    // without a change.
    for (int i = 0; i < static_cast<int>(Ease::Count); ++i) {
        const auto ease = static_cast<Ease>(i);
        EXPECT_NEAR(Evaluate(ease, 0.0f), 0.0f, 1e-5f) << EaseName(ease);
        EXPECT_NEAR(Evaluate(ease, 1.0f), 1.0f, 1e-5f) << EaseName(ease);
        // Outside 0..1 the curve holds its ends.
        EXPECT_NEAR(Evaluate(ease, -0.5f), 0.0f, 1e-5f) << EaseName(ease);
        EXPECT_NEAR(Evaluate(ease, 1.5f), 1.0f, 1e-5f) << EaseName(ease);
        // NaN fails every ordered comparison, so a plain clamp could let it through; the curve has
        // to answer with its start value.
        EXPECT_NEAR(Evaluate(ease, std::numeric_limits<float>::quiet_NaN()), 0.0f, 1e-5f) << EaseName(ease);
    }
}

TEST(EaseTest, KnownValuesInBetween) {
    struct Case {
        Ease ease;
        float t, expected;
    };
    // An Out curve is its In curve turned round, out(t) = 1 - in(1 - t). InBack at 0.5 is
    // therefore 1 - 1.0876975 = -0.0876975, and OutExpo is 1 - 0.03125 = 0.96875.
    const Case cases[] = {
        {Ease::Linear, 0.3f, 0.3f},
        {Ease::InQuad, 0.5f, 0.25f},
        {Ease::OutQuad, 0.5f, 0.75f},
        {Ease::InOutQuad, 0.25f, 0.125f},
        {Ease::InOutQuad, 0.75f, 0.875f},
        {Ease::InCubic, 0.5f, 0.125f},
        {Ease::OutCubic, 0.5f, 0.875f},
        {Ease::InOutSine, 0.5f, 0.5f},
        {Ease::InOutSine, 0.25f, 0.14644661f},  // (1 - cos(pi / 4)) / 2
        {Ease::InSine, 0.5f, 0.29289322f},
        {Ease::OutSine, 0.5f, 0.70710678f},
        {Ease::InExpo, 0.5f, 0.03125f},  // 2^-5
        {Ease::OutExpo, 0.5f, 0.96875f},
        {Ease::OutBack, 0.5f, 1.0876975f},  // 1 + 2.70158 * (-0.125) + 1.70158 * 0.25
        {Ease::InBack, 0.5f, -0.0876975f},
        {Ease::OutBounce, 0.5f, 0.765625f},
        {Ease::InOutCirc, 0.5f, 0.5f},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(Evaluate(c.ease, c.t), c.expected, 1e-5f) << EaseName(c.ease) << " at " << c.t;
    }
}

TEST(EaseTest, OutBackOvershootsOnceThenSettlesAtOne) {
    float peak = 0.0f;
    float peakAt = 0.0f;
    for (int i = 0; i <= 1000; ++i) {
        const float t = i / 1000.0f;
        const float v = Evaluate(Ease::OutBack, t);
        // Strictly greater keeps the first of equal samples. The peak falls near t = 0.58.
        if (v > peak) {
            peak = v;
            peakAt = t;
        }
    }
    // The usual overshoot of about ten percent, well before the end.
    EXPECT_NEAR(peak, 1.0998f, 1e-3f);
    EXPECT_LT(peakAt, 0.8f);
    // From the peak on it only comes down, to exactly 1.
    float last = peak;
    // Starts one sample after the peak; the small allowance below absorbs float rounding between
    // neighbouring samples.
    for (int i = static_cast<int>(peakAt * 1000) + 1; i <= 1000; ++i) {
        const float v = Evaluate(Ease::OutBack, i / 1000.0f);
        EXPECT_LE(v, last + 1e-6f);
        last = v;
    }
    EXPECT_FLOAT_EQ(last, 1.0f);

    // No overshoot leaves a plain cubic ease-out that never passes 1.
    for (float t : {0.2f, 0.5f, 0.8f}) {
        // With an overshoot of 0 only 1 + (t - 1)^3 remains, which gives 0.875 at t = 0.5, just as
        // OutCubic does.
        EXPECT_NEAR(Evaluate(Ease::OutBack, t, 0.0f), Evaluate(Ease::OutCubic, t), 1e-6f);
    }
}

}  // namespace
