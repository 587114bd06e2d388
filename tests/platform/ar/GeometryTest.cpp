/*
 * Checks the camera and sheet geometry on numbers that can be worked out by hand, without any
 * images. Poses are projected to four corners through a homography and recovered from them again,
 * so the two directions have to agree on axes, corner order and units. Pixel centres lie on whole
 * coordinates, which puts the image's edge at -0.5 and explains the halves in the expected values.
 * The quad checks then take corner sets, both real views and impossible ones, and must tell them
 * apart.
 */
#include <gtest/gtest.h>

#include <opencv2/calib3d.hpp>

#include "platform/ar/CameraIntrinsics.h"
#include "platform/ar/QuadCheck.h"
#include "platform/ar/TargetGeometry.h"
#include "platform/ar/TargetPose.h"

namespace {

using namespace platform::ar;

// The rotation leading from a to b, as one angle in degrees. Rodrigues turns the matrix into a
// vector whose length is the angle in radians, so the result is never negative and does not depend
// on the axis.
double AngleBetween(const TargetPose& a, const TargetPose& b) {
    cv::Vec3d r;
    cv::Rodrigues(a.RotationMatrix().t() * b.RotationMatrix(), r);
    return cv::norm(r) * 180 / CV_PI;
}

TEST(TargetGeometryTest, UprightSheetSeenStraightOnProjectsAroundThePrincipalPoint) {
    const auto camera = CameraIntrinsics::FromFieldOfView({640, 480}, 90);  // fx = 320
    // The principal point is (319.5, 239.5). The sheet is 1 wide, giving 0.5 * 320 / 2 = 80 pixels
    // to each side, and 0.5 high, giving 0.25 * 320 / 2 = 40 pixels up and down.
    const Quad q = TargetGeometry::ProjectCorners(
        TargetGeometry::HomographyFromPose(camera, TargetPose::Facing(2.0), {1.0f, 0.5f}));
    // Half a unit to each side at distance 2 is 80 pixels; image order, y down.
    const Quad expected{cv::Point2f(239.5f, 199.5f), cv::Point2f(399.5f, 199.5f), cv::Point2f(399.5f, 279.5f),
                        cv::Point2f(239.5f, 279.5f)};
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(q[i].x, expected[i].x, 1e-3);
        EXPECT_NEAR(q[i].y, expected[i].y, 1e-3);
    }
}

TEST(TargetGeometryTest, PoseFromCornersRecoversThePose) {
    const auto camera = CameraIntrinsics::FromFieldOfView({640, 480}, 60);
    struct Case {
        cv::Size2f size;
        TargetPose pose;
    };
    // Covers square, tall and wide sheets, turns up to 180 degrees and places off the axis, so
    // that swapped sides or a corner order that is off by one cannot pass unseen.
    const std::vector<Case> cases{
        {{1, 1}, TargetPose::Facing(2.5)},
        {{1, 1}, TargetPose::Facing(2.0, 40, 30, 70, {0.3, -0.2})},
        {{0.6f, 0.9f}, TargetPose::Facing(1.5, 55, 200, -120)},
        {{1.0f, 0.6f}, TargetPose::Facing(3.0, 20, 90, 180, {-0.5, 0.4})},
    };
    for (const auto& c : cases) {
        const Quad q =
            TargetGeometry::ProjectCorners(TargetGeometry::HomographyFromPose(camera, c.pose, c.size));
        const auto pose = TargetGeometry::PoseFromCorners(q, c.size, camera);
        // Stops here when no pose comes back, since the lines below read through the optional.
        ASSERT_TRUE(pose);
        EXPECT_LT(cv::norm(pose->translation - c.pose.translation), 1e-3);
        EXPECT_LT(AngleBetween(*pose, c.pose), 0.01);
    }
}

TEST(TargetGeometryTest, ImageAndSheetCoordinatesAgreeOnPixelEdges) {
    // Sheet coordinates run from 0 to 1 across the whole image: x from -0.5 to 199.5 and y from
    // -0.5 to 99.5.
    const cv::Size size(200, 100);
    // The outer corners of the corner pixels are the sheet's corners.
    EXPECT_EQ(TargetGeometry::Apply(TargetGeometry::ImageToSheet(size), {-0.5f, -0.5f}), cv::Point2f(0, 0));
    EXPECT_EQ(TargetGeometry::Apply(TargetGeometry::ImageToSheet(size), {199.5f, 99.5f}), cv::Point2f(1, 1));
    // There and back through both matrices must end where it began, which holds only if they are
    // each other's inverse.
    const cv::Point2f p =
        TargetGeometry::Apply(TargetGeometry::SheetToImage(size),
                              TargetGeometry::Apply(TargetGeometry::ImageToSheet(size), {37, 81}));
    EXPECT_NEAR(p.x, 37, 1e-4);
    EXPECT_NEAR(p.y, 81, 1e-4);
    // Intrinsics follow an image resize: the same ray hits the same place.
    const auto camera = CameraIntrinsics::FromFieldOfView({640, 480}, 60);
    // Halving the image keeps the angle of view but not simply half of cx: the edge is at -0.5, so
    // 319.5 becomes (319.5 + 0.5) / 2 - 0.5 = 159.5.
    const auto half = camera.ScaledTo({320, 240});
    EXPECT_NEAR(half.HorizontalFovDegrees(), 60, 1e-9);
    EXPECT_NEAR((camera.cx + 0.5) / 2 - 0.5, half.cx, 1e-9);
}

TEST(QuadCheckTest, OnlyConvexUnmirroredQuadsOfPlausibleShapePass) {
    const TrackerOptions options;
    const cv::Size frame(640, 480);
    struct Case {
        const char* what;
        Quad quad;
        bool plausible;
    };
    // Corners start at the sheet's top left and run clockwise on the screen. The mirrored case has
    // the same four points as the square and differs in their order alone, so the direction of
    // travel must count and not just the outline.
    const std::vector<Case> cases{
        {"square", {{{100, 100}, {300, 100}, {300, 300}, {100, 300}}}, true},
        {"turned and slanted", {{{320, 60}, {520, 200}, {380, 420}, {180, 240}}}, true},
        {"mirrored (seen from the back)", {{{300, 100}, {100, 100}, {100, 300}, {300, 300}}}, false},
        {"bow tie", {{{100, 100}, {300, 300}, {300, 100}, {100, 300}}}, false},
        {"concave", {{{100, 100}, {300, 100}, {180, 180}, {100, 300}}}, false},
        {"too small", {{{100, 100}, {110, 100}, {110, 110}, {100, 110}}}, false},
        {"a sliver", {{{100, 100}, {400, 100}, {400, 108}, {100, 108}}}, false},
        {"needle corner", {{{100, 100}, {500, 100}, {500, 140}, {480, 110}}}, false},
        {"huge", {{{-4000, -4000}, {4000, -4000}, {4000, 4000}, {-4000, 4000}}}, false},
        {"not a number", {{{100, 100}, {NAN, 100}, {300, 300}, {100, 300}}}, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(QuadCheck::IsPlausible(c.quad, frame, options), c.plausible) << c.what;
    }
}

TEST(QuadCheckTest, PoseErrorTellsRealViewsFromImpossibleOnes) {
    // The error must be measured with the same camera that made the corners; another focal length
    // would make even a true view look wrong.
    const auto camera = CameraIntrinsics::FromFieldOfView({640, 480}, 60);
    const Quad real = TargetGeometry::ProjectCorners(
        TargetGeometry::HomographyFromPose(camera, TargetPose::Facing(2.0, 45, 20, 30), {1, 1}));
    EXPECT_LT(QuadCheck::PoseError(real, {1, 1}, camera), 0.001);
    // The same corners cannot be a sheet twice as wide as it is tall.
    EXPECT_GT(QuadCheck::PoseError(real, {1.0f, 0.5f}, camera), 0.04);
}

}  // namespace
