#include <gtest/gtest.h>

#include <functional>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#include <optional>

#include "platform/ar/PrintCheck.h"
#include "platform/ar/SheetAligner.h"
#include "platform/ar/SheetBend.h"
#include "platform/ar/TargetGeometry.h"
#include "tests/platform/ar/ArTestBook.h"

namespace {

using namespace platform::ar;

// Where a sheet point lands when the page does not lie flat, in frame pixels.
using Bend = std::function<cv::Point2f(cv::Point2f sheet, const cv::Matx33d& plane)>;

const cv::Matx33d kPlane = TargetGeometry::HomographyFromPose(
    CameraIntrinsics::FromFieldOfView({640, 480}, 60), TargetPose::Facing(3.0, 35, 20, 15), {1.0f, 1.4f});

// The page's sides lift towards the camera's down direction, as a sheet bowed across its width.
cv::Point2f Bowed(cv::Point2f u, const cv::Matx33d& h, double share) {
    const cv::Point2f down = TargetGeometry::Apply(h, {0.5f, 1}) - TargetGeometry::Apply(h, {0.5f, 0});
    const float side = 2 * u.x - 1;
    return TargetGeometry::Apply(h, u) - static_cast<float>(share) * side * side * down;
}

// The lower edge curling up out of the sheet, seen as a pull towards the middle.
cv::Point2f Curled(cv::Point2f u, const cv::Matx33d& h) {
    const cv::Point2f middle = TargetGeometry::Apply(h, {0.5f, 0.5f});
    const cv::Point2f p = TargetGeometry::Apply(h, u);
    const float lift = u.y * u.y * u.y * 0.06f;
    return p + lift * (middle - p);
}

struct Points {
    std::vector<cv::Point2f> sheet, frame;
};

// Points spread over the part of the sheet `keep` allows, moved by `bend`, with a little flow noise
// and a share of gross outliers.
Points Make(const Bend& bend, const std::function<bool(cv::Point2f)>& keep, double outliers, int seed) {
    cv::RNG rng(static_cast<std::uint64_t>(seed));
    Points p;
    while (p.sheet.size() < 220) {
        const cv::Point2f u(rng.uniform(0.02f, 0.98f), rng.uniform(0.02f, 0.98f));
        if (!keep(u)) continue;
        cv::Point2f f = bend(u, kPlane) + cv::Point2f(static_cast<float>(rng.gaussian(0.15)),
                                                      static_cast<float>(rng.gaussian(0.15)));
        if (rng.uniform(0.0, 1.0) < outliers)
            f += cv::Point2f(rng.uniform(-30.f, 30.f), rng.uniform(-30.f, 30.f));
        p.sheet.push_back(u);
        p.frame.push_back(f);
    }
    return p;
}

Quad TrueCorners(const Bend& bend) {
    Quad q{};
    const Quad unit{cv::Point2f(0, 0), cv::Point2f(1, 0), cv::Point2f(1, 1), cv::Point2f(0, 1)};
    for (int i = 0; i < 4; ++i) q[i] = bend(unit[i], kPlane);
    return q;
}

TEST(SheetBendTest, ABentPageHasItsCornersWhereTheyAreAndAFlatOneKeepsThePlane) {
    const auto all = [](cv::Point2f) { return true; };
    struct Case {
        const char* what;
        Bend bend;
        std::function<bool(cv::Point2f)> keep;
        double outliers;
        std::optional<bool> bent;  // the bend is to be allowed for (none: either way)
        double planeOff;           // the plane's corners are at least this far off (0: not asked)
        double tolerance;          // the fit's corners within this of the truth
    };
    const std::vector<Case> cases{
        // Noise may bend a flat fit a little, never far.
        {"flat", [](cv::Point2f u, const cv::Matx33d& h) { return TargetGeometry::Apply(h, u); }, all, 0.1,
         std::nullopt, 0, 0.5},
        {"bowed 2 %", [](cv::Point2f u, const cv::Matx33d& h) { return Bowed(u, h, 0.02); }, all, 0.1, true,
         2.5, 0.6},
        {"bowed 1 %, many outliers", [](cv::Point2f u, const cv::Matx33d& h) { return Bowed(u, h, 0.01); },
         all, 0.3, true, 1.2, 0.6},
        {"lower edge curled", Curled, all, 0.1, true, 1.5, 0.6},
        // A hand over a fifth of it: the second order still holds, carried over that strip.
        {"bowed, a fifth hidden", [](cv::Point2f u, const cv::Matx33d& h) { return Bowed(u, h, 0.02); },
         [](cv::Point2f u) { return u.x < 0.8f; }, 0.1, true, 2.0, 1.5},
        // Half the sheet hidden: the field would be guessed, not measured, over that half.
        {"bowed, right half hidden", [](cv::Point2f u, const cv::Matx33d& h) { return Bowed(u, h, 0.02); },
         [](cv::Point2f u) { return u.x < 0.5f; }, 0.1, false, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (int seed = 1; seed <= 10; ++seed) {
            const Points p = Make(c.bend, c.keep, c.outliers, seed);
            const auto fit = SheetBend::Fit(p.sheet, p.frame, 1.5, 1000, 20);
            ASSERT_TRUE(fit.has_value());
            if (c.bent) {
                EXPECT_EQ(fit->bent, *c.bent);
            }
            const Quad truth = TrueCorners(c.bend);
            if (c.planeOff > 0) {
                EXPECT_GT(artest::CornerError(TargetGeometry::ProjectCorners(fit->homography), truth),
                          c.planeOff);
            }
            if (c.tolerance > 0) {
                EXPECT_LT(artest::CornerError(fit->corners, truth), c.tolerance);
            }
            if (c.bent == false) {
                EXPECT_LT(artest::CornerError(fit->corners, TargetGeometry::ProjectCorners(fit->homography)),
                          1e-4);
            }
            // The gross outliers stay out either way.
            int wrongIn = 0;
            for (std::size_t i = 0; i < p.sheet.size(); ++i)
                wrongIn += fit->agree[i] && cv::norm(p.frame[i] - c.bend(p.sheet[i], kPlane)) > 3;
            EXPECT_EQ(wrongIn, 0);
        }
    }
}

TEST(SheetBendTest, TooFewPointsOrNoPlaneGiveNothingOrThePlane) {
    const Points p = Make([](cv::Point2f u, const cv::Matx33d& h) { return Bowed(u, h, 0.02); },
                          [](cv::Point2f) { return true; }, 0, 5);
    EXPECT_FALSE(SheetBend::Fit({}, {}, 1.5, 100, 4).has_value());
    EXPECT_FALSE(SheetBend::Fit(p.sheet, {p.frame.begin(), p.frame.end() - 1}, 1.5, 100, 4).has_value());
    // A dozen points hold a plane but not a field of twelve unknowns.
    const std::vector<cv::Point2f> sheet(p.sheet.begin(), p.sheet.begin() + 12),
        frame(p.frame.begin(), p.frame.begin() + 12);
    const auto few = SheetBend::Fit(sheet, frame, 3.0, 500, 8);
    ASSERT_TRUE(few.has_value());
    EXPECT_FALSE(few->bent);
    // Not enough agree with any plane: nothing.
    EXPECT_FALSE(SheetBend::Fit(sheet, frame, 3.0, 500, 13).has_value());
}

// The print of a bowed page is where the bend puts it: compared through the plane alone, its lines
// near the lifted edges are a few pixels off and read as lines the page does not have.
TEST(SheetBendTest, APrintCheckThroughTheBendFindsThePrintWhereItIs) {
    const auto dataset = artest::BookDataset();
    const TargetModel rabbit(dataset, 0);
    ASSERT_EQ(dataset->Targets()[0].name, artest::kRabbit);
    const auto camera = artest::TestCamera();
    SyntheticCamera synth(camera, 42);
    SyntheticConditions bowed;
    bowed.curl = 0.02;
    for (const auto& pose : {TargetPose::Facing(1.5), TargetPose::Facing(1.6, 30, 40, -25)}) {
        SCOPED_TRACE(::testing::Message() << "at " << pose.translation << " turned " << pose.rotation);
        const SyntheticTarget sheet = artest::Sheet(artest::kRabbit, pose);
        cv::Mat grey;
        cv::cvtColor(synth.Render(SyntheticShot{{sheet}, bowed}, 0), grey, cv::COLOR_BGR2GRAY);
        auto a = SheetAligner::Align(grey, rabbit,
                                     TargetGeometry::HomographyFromPose(camera, pose, sheet.printedSize),
                                     TrackerOptions{});
        ASSERT_TRUE(a.has_value());
        a = SheetAligner::Align(grey, rabbit, a->homography, TrackerOptions{});
        ASSERT_TRUE(a.has_value());
        ASSERT_FALSE(a->bend.empty());
        EXPECT_LT(
            artest::CornerError(a->corners, SyntheticCamera::CornersOf(camera, sheet, bowed, grey.rows)),
            1.0);
        const auto flat = PrintCheck::Compare(grey, rabbit, a->homography);
        const auto bent = PrintCheck::Compare(grey, rabbit, a->homography, 256, cv::Mat(), a->bend);
        EXPECT_TRUE(PrintCheck::Agrees(bent));
        EXPECT_LE(bent.contradicting, 1);
        EXPECT_GT(bent.agreeing, flat.agreeing);
    }
}

}  // namespace
