/*
 * Renders sheets with known pictures and poses and checks the frames against independent geometry
 * and simple image statistics. Placement and occlusion are checked pixel by pixel through the
 * homography of the same pose, on a plain black background that cannot be mistaken for the sheet.
 * The imaging conditions are checked by changing one field of a clean shot and comparing the
 * result with a base frame from the same camera and frame number. That comparison relies on
 * rendering being repeatable for a given seed and frame number, which has a test of its own.
 */
#include <gtest/gtest.h>

#include <functional>
#include <opencv2/imgproc.hpp>

#include "platform/ar/SyntheticCamera.h"

namespace {

using namespace platform::ar;

// In OpenCV's blue, green, red order: red, green, blue and yellow, for the corners clockwise from
// the top left. None is black, so each stands out from the black background.
const cv::Scalar kCornerColours[4] = {{0, 0, 255}, {0, 255, 0}, {255, 0, 0}, {0, 255, 255}};

// A sheet whose four corner quarters have four colours.
cv::Mat QuarteredSheet(cv::Size size) {
    cv::Mat img(size, CV_8UC3);
    // The right and lower quarters take whatever the halving leaves over, so odd sizes are covered
    // too: a width of 301 splits into 150 and 151.
    const int w = size.width / 2, h = size.height / 2;
    img(cv::Rect(0, 0, w, h)).setTo(kCornerColours[0]);
    img(cv::Rect(w, 0, size.width - w, h)).setTo(kCornerColours[1]);
    img(cv::Rect(w, h, size.width - w, size.height - h)).setTo(kCornerColours[2]);
    img(cv::Rect(0, h, w, size.height - h)).setTo(kCornerColours[3]);
    return img;
}

cv::Mat Plain(cv::Size size, int level) {
    return cv::Mat(size, CV_8UC3, cv::Scalar::all(level));
}

TEST(SyntheticCameraTest, SheetLandsWhereItsPoseSays) {
    const auto camera = CameraIntrinsics::FromFieldOfView({320, 240}, 60);
    SyntheticCamera synth(camera, 3);
    synth.SetBackground(Plain(camera.size, 0));
    // Straight on, then oblique and off-centre, then a sheet that is not square. The picture is
    // stretched over the printed size, so its quarters stay quarters of the sheet in each case.
    const std::vector<std::pair<cv::Size2f, TargetPose>> poses{
        {{1, 1}, TargetPose::Facing(2.0)},
        {{1, 1}, TargetPose::Facing(2.2, 50, 30, 120, {0.1, -0.1})},
        {{0.6f, 0.9f}, TargetPose::Facing(1.8, 30, 160, -75)},
    };
    for (const auto& [size, pose] : poses) {
        const SyntheticTarget sheet{QuarteredSheet({300, 450}), size, pose};
        const cv::Mat frame = synth.Render({{sheet}, {}}, 0);
        const cv::Matx33d h = TargetGeometry::HomographyFromPose(camera, pose, size);
        // Sheet coordinates run from 0 to 1. These points lie well away from the seams at 0.5 and
        // from the edges, so rounding to a pixel cannot pick up a blended colour and the
        // comparison can be exact.
        const cv::Point2f inside[4] = {{0.2f, 0.2f}, {0.8f, 0.2f}, {0.8f, 0.8f}, {0.2f, 0.8f}};
        for (int k = 0; k < 4; ++k) {
            const cv::Point2f p = TargetGeometry::Apply(h, inside[k]);
            // The matrix is addressed by row and then column, so y comes first.
            const cv::Vec3b px = frame.at<cv::Vec3b>(cvRound(p.y), cvRound(p.x));
            EXPECT_EQ(cv::Scalar(px[0], px[1], px[2]), kCornerColours[k]) << "corner " << k;
        }
        // Just outside the sheet there is only background.
        const Quad corners = SyntheticCamera::CornersOf(camera, sheet);
        // The projected middle of the sheet, which under perspective differs from the mean of the
        // four corners.
        const cv::Point2f centre = TargetGeometry::Apply(h, {0.5f, 0.5f});
        for (const auto& c : corners) {
            // Moves the corner three pixels straight away from the centre. For an offset of (30,
            // 40), length 50, the factor is 0.06 and the step (1.8, 2.4).
            const cv::Point2f out = c + (c - centre) * (3.0f / static_cast<float>(cv::norm(c - centre)));
            // A corner near the border can be pushed out of the frame, where there is no pixel to
            // read.
            if (out.x < 0 || out.y < 0 || out.x >= 320 || out.y >= 240) continue;
            EXPECT_EQ(frame.at<cv::Vec3b>(cvRound(out.y), cvRound(out.x)), cv::Vec3b(0, 0, 0));
        }
    }
}

TEST(SyntheticCameraTest, FramesRepeatForTheSameSeedAndDifferOtherwise) {
    const auto camera = CameraIntrinsics::FromFieldOfView({160, 120}, 60);
    const SyntheticShot shot{{{QuarteredSheet({64, 64}), {1, 1}, TargetPose::Facing(2)}},
                             {2.0, 0.8, 1, 1, 0, -1}};
    SyntheticCamera a(camera, 5), b(camera, 5), c(camera, 6);
    // The maximum norm is zero only if no pixel differs, so two separate cameras with one seed
    // must agree exactly on the same frame number.
    EXPECT_EQ(cv::norm(a.Render(shot, 7), b.Render(shot, 7), cv::NORM_INF), 0);
    EXPECT_GT(cv::norm(a.Render(shot, 7), a.Render(shot, 8), cv::NORM_L1), 0);  // fresh noise every frame
    // The generated background depends on the seed as well, not only the noise.
    EXPECT_GT(cv::norm(a.Background(), c.Background(), cv::NORM_L1), 0);
}

TEST(SyntheticCameraTest, OcclusionHidesTheGivenShareOfTheSheetFromTheGivenSide) {
    const auto camera = CameraIntrinsics::FromFieldOfView({320, 240}, 60);
    SyntheticCamera synth(camera, 1);
    synth.SetBackground(Plain(camera.size, 0));
    // Seen straight on, so that shares of the picture are shares of the sheet.
    const SyntheticTarget sheet{Plain({200, 200}, 255), {1, 1}, TargetPose::Facing(2.0, 0, 0, 15)};
    // The inverse homography takes a frame pixel back to sheet coordinates, so shares and sides
    // are measured on the sheet however it is turned in the picture.
    const cv::Matx33d toSheet =
        TargetGeometry::HomographyFromPose(camera, sheet.pose, sheet.printedSize).inv();
    for (int side = 0; side < 4; ++side) {
        for (double share : {0.1, 0.3, 0.5}) {
            SyntheticShot shot{{sheet}, {}};
            shot.conditions.occlusion = share;
            shot.conditions.occlusionSide = side;
            const cv::Mat frame = synth.Render(shot, 0);
            // Count, in sheet coordinates, what is still white paper, and where the hidden part is.
            int sheetPixels = 0, hidden = 0, hiddenOnSide = 0;
            for (int y = 0; y < frame.rows; ++y) {
                for (int x = 0; x < frame.cols; ++x) {
                    const cv::Point2f s = TargetGeometry::Apply(
                        toSheet, cv::Point2f(static_cast<float>(x), static_cast<float>(y)));
                    // Skips a rim of two percent, where pixels blended with the background are not
                    // pure white and would count as hidden.
                    if (s.x < 0.02f || s.y < 0.02f || s.x > 0.98f || s.y > 0.98f) continue;
                    ++sheetPixels;
                    const cv::Vec3b px = frame.at<cv::Vec3b>(y, x);
                    // The sheet is pure white and no other condition is set, so any other colour
                    // inside it belongs to the occluder.
                    if (px == cv::Vec3b(255, 255, 255)) continue;
                    ++hidden;
                    // Distance from the covered side: 0 is the top, 1 the right, 2 the bottom and
                    // 3 the left. For side 1 a point at x = 0.9 has depth 0.1.
                    const float depth = side == 0 ? s.y : side == 1 ? 1 - s.x : side == 2 ? 1 - s.y : s.x;
                    // The slack of 0.06 allows for an uneven or softened occluder edge: with a
                    // share of 0.3, hidden pixels down to a depth of 0.36 count as on the side.
                    if (depth < share + 0.06) ++hiddenOnSide;
                }
            }
            SCOPED_TRACE(::testing::Message() << "side " << side << " share " << share);
            EXPECT_NEAR(static_cast<double>(hidden) / sheetPixels, share, 0.05);
            EXPECT_GT(hiddenOnSide, hidden * 0.97);
        }
    }
}

TEST(SyntheticCameraTest, ConditionsChangeTheImageAsNamed) {
    const auto camera = CameraIntrinsics::FromFieldOfView({160, 120}, 60);
    SyntheticCamera synth(camera, 2);
    const SyntheticShot clean{{{QuarteredSheet({64, 64}), {1, 1}, TargetPose::Facing(1.5)}}, {}};
    const cv::Mat base = synth.Render(clean, 0);
    auto grey = [](const cv::Mat& m) {
        cv::Mat g;
        cv::cvtColor(m, g, cv::COLOR_BGR2GRAY);
        return g;
    };
    auto stddev = [&](const cv::Mat& m) {
        cv::Scalar mean, sd;
        cv::meanStdDev(grey(m), mean, sd);
        return sd[0];
    };
    // Sums the absolute second derivative. Edges and fine detail raise it and blur lowers it,
    // while an even change of brightness adds nothing.
    auto sharpness = [&](const cv::Mat& m) {
        cv::Mat lap;
        cv::Laplacian(grey(m), lap, CV_32F);
        return cv::norm(lap, cv::NORM_L1);
    };
    SyntheticShot low = clean;
    low.conditions.contrast = 0.5;
    // Contrast scales the distance of each level from a middle, so half the contrast halves the
    // standard deviation; gain, below, is judged by the mean instead.
    EXPECT_NEAR(stddev(synth.Render(low, 0)), stddev(base) * 0.5, stddev(base) * 0.05);
    SyntheticShot dark = clean;
    dark.conditions.gain = 0.5;
    EXPECT_NEAR(cv::mean(grey(synth.Render(dark, 0)))[0], cv::mean(grey(base))[0] * 0.5, 1.0);
    SyntheticShot blurred = clean;
    blurred.conditions.blurSigma = 2;
    EXPECT_LT(sharpness(synth.Render(blurred, 0)), sharpness(base) * 0.5);
    SyntheticShot noisy = clean;
    noisy.conditions.noiseSigma = 6;
    cv::Mat a, b;
    // Converted to float before subtracting, since 8-bit matrices clip at zero: 100 - 103 would
    // give 0 instead of -3 and the measured spread would be too small.
    grey(synth.Render(noisy, 0)).convertTo(a, CV_32F);
    grey(base).convertTo(b, CV_32F);
    cv::Scalar m, sd;
    cv::meanStdDev(a - b, m, sd);
    // The factor is the root of the summed squares of the grey weights 0.299, 0.587 and 0.114. The
    // expected spread is thus about 4.0, and values from 3 to 5 pass.
    EXPECT_NEAR(sd[0], 6 * 0.668, 1.0);  // grey mixes the three channels' independent noise
}

// The effects of a real phone camera: each changes the frame in its own way and only when asked.
TEST(SyntheticCameraTest, CameraEffectsChangeTheImageAsNamed) {
    const auto camera = CameraIntrinsics::FromFieldOfView({160, 120}, 60);
    SyntheticCamera synth(camera, 2);
    const SyntheticShot clean{{{QuarteredSheet({64, 64}), {1, 1}, TargetPose::Facing(1.5)}}, {}};
    const cv::Mat base = synth.Render(clean, 0);
    // Applies one change to a copy of the clean shot and renders frame 0 again, so any difference
    // from the base comes from that change alone.
    auto with = [&](auto set) {
        SyntheticShot shot = clean;
        set(shot.conditions);
        return synth.Render(shot, 0);
    };
    // Absolute difference summed over the channels, per pixel, because total() counts pixels and
    // not channels. One level in one channel on three pixels out of ten gives 0.3.
    auto changed = [&](const cv::Mat& m) { return cv::norm(m, base, cv::NORM_L1) / base.total(); };
    // Motion smears along its direction only: rows stay sharp across a vertical smear's edges.
    const cv::Mat smeared = with([](SyntheticConditions& c) {
        c.motionBlur = 9;
        c.motionAngle = 90;
    });
    // In what follows, dx holds the grey picture, first of the smeared frame and then of the base.
    // The g matrices are the smeared frame's gradients and the b matrices the base's.
    cv::Mat dx, dy, gx, gy;
    cv::cvtColor(smeared, dx, cv::COLOR_BGR2GRAY);
    cv::Sobel(dx, gx, CV_32F, 1, 0);
    cv::Sobel(dx, gy, CV_32F, 0, 1);
    cv::Mat bx, by;
    cv::cvtColor(base, dx, cv::COLOR_BGR2GRAY);
    cv::Sobel(dx, bx, CV_32F, 1, 0);
    cv::Sobel(dx, by, CV_32F, 0, 1);
    // Gradient energy (a step edge keeps its total variation when smeared, not its energy).
    EXPECT_LT(cv::norm(gy, cv::NORM_L2), 0.6 * cv::norm(by, cv::NORM_L2));
    // Gradients across the smear must keep most of their energy, or the blur would be acting in
    // all directions.
    EXPECT_GT(cv::norm(gx, cv::NORM_L2), 0.8 * cv::norm(bx, cv::NORM_L2));
    // The shading and the white balance: the blue channel gains, the red one loses.
    const cv::Scalar cast = cv::mean(with([](SyntheticConditions& c) { c.cast = {1.2, 1.0, 0.8}; }));
    // Channel 0 is blue and channel 2 red. The bounds ask for about half of the set change, which
    // leaves room for bright pixels that clip at 255.
    EXPECT_GT(cast[0], cv::mean(base)[0] * 1.1);
    EXPECT_LT(cast[2], cv::mean(base)[2] * 0.9);
    EXPECT_LT(cv::mean(with([](SyntheticConditions& c) { c.lightFalloff = 0.5; }))[1],
              cv::mean(base)[1] * 0.9);
    // These effects have no simple expected value, so each only has to alter the frame visibly and
    // come out the same when rendered twice.
    for (auto set : std::vector<std::function<void(SyntheticConditions&)>>{
             [](SyntheticConditions& c) { c.paper = 8; }, [](SyntheticConditions& c) { c.curl = 0.05; },
             [](SyntheticConditions& c) { c.shadow = 0.5; }, [](SyntheticConditions& c) { c.darkNoise = 10; },
             [](SyntheticConditions& c) { c.jpegQuality = 60; },
             [](SyntheticConditions& c) { c.rollingShutter = 6; }}) {
        const cv::Mat frame = with(set);
        EXPECT_GT(changed(frame), 0.3);
        EXPECT_EQ(cv::norm(frame, with(set), cv::NORM_INF), 0) << "deterministic";
    }
    // Dark noise grows in the dark: more of it on a dark frame than on a bright one.
    auto noiseOf = [&](double gain) {
        // Both shots get the same gain, so the brightness cancels out and the difference between
        // the two frames is the dark noise alone.
        SyntheticShot lit = clean, noisy = clean;
        lit.conditions.gain = noisy.conditions.gain = gain;
        noisy.conditions.darkNoise = 12;
        cv::Mat a, b;
        synth.Render(noisy, 0).convertTo(a, CV_32F);
        synth.Render(lit, 0).convertTo(b, CV_32F);
        return cv::norm(a, b, cv::NORM_L2);
    };
    EXPECT_GT(noiseOf(0.3), 1.3 * noiseOf(1.0));
}

}  // namespace
