// The print check on a frame smeared by a moving camera: lines along the smear stay, lines across
// it are wiped, which no defocus of the reference reproduces. Smeared as the frame is, the
// reference must agree with its own page and still tell a look-alike from it.
#include <gtest/gtest.h>

#include <cmath>
#include <opencv2/imgproc.hpp>

#include "platform/ar/PrintCheck.h"
#include "platform/ar/SheetAligner.h"
#include "platform/ar/SmearKernel.h"
#include "platform/ar/TargetDetector.h"
#include "tests/platform/ar/ArTestBook.h"

namespace {

using namespace platform::ar;
using artest::kCat;
using artest::kDog;
using artest::kRabbit;

class PrintCheckSmearTest : public ::testing::Test {
  protected:
    void SetUp() override {
        dataset_ = artest::BookDataset();
        for (std::size_t i = 0; i < dataset_->Targets().size(); ++i) {
            if (dataset_->Targets()[i].name == kRabbit) rabbit_ = std::make_unique<TargetModel>(dataset_, i);
        }
        ASSERT_TRUE(rabbit_);
        synth_.SetBackground(cv::Mat(camera_.size, CV_8UC3, cv::Scalar(70, 90, 110)));
    }

    struct Looks {
        PrintCheck::Result plain, smeared;
        bool kernelFound = false;
    };

    // Both verdicts from the true fit of `picture` printed as the rabbit's sheet.
    Looks Check(const cv::Mat& picture, double smear, double angle) {
        const SyntheticTarget sheet{picture, rabbit_->Reference().printedSize,
                                    TargetPose::Facing(2.2, 20, 20, 15)};
        SyntheticConditions look;
        look.motionBlur = smear;
        look.motionAngle = angle;
        cv::Mat grey;
        cv::cvtColor(synth_.Render({{sheet}, look}, 0), grey, cv::COLOR_BGR2GRAY);
        const cv::Matx33d truth = TargetGeometry::HomographyFromPose(camera_, sheet.pose, sheet.printedSize);
        Looks r;
        r.plain = PrintCheck::Compare(grey, *rabbit_, truth);
        const cv::Mat kernel = SheetAligner::Softening(grey, *rabbit_, truth);
        r.kernelFound = !kernel.empty();
        r.smeared = PrintCheck::Compare(grey, *rabbit_, truth, 256, kernel);
        return r;
    }

    const CameraIntrinsics camera_ = CameraIntrinsics::FromFieldOfView({640, 480}, 60);
    SyntheticCamera synth_{camera_, 5};
    std::shared_ptr<const Dataset> dataset_;
    std::unique_ptr<TargetModel> rabbit_;
};

TEST_F(PrintCheckSmearTest, TheOwnPageAgreesOnceTheReferenceIsSmearedAsTheFrame) {
    const cv::Mat& page = artest::Book().Get(kRabbit).colored;
    for (double angle : {0.0, 35.0, 100.0}) {
        SCOPED_TRACE(angle);
        const Looks r = Check(page, 15, angle);
        EXPECT_TRUE(r.kernelFound);
        EXPECT_GT(r.smeared.agreeing, r.plain.agreeing);
        EXPECT_TRUE(PrintCheck::Agrees(r.smeared))
            << r.smeared.cells << " cells, " << r.smeared.agreeing << " agreeing, " << r.smeared.contradicting
            << " contradicting";
    }
}

TEST_F(PrintCheckSmearTest, ALookAlikeSmearedAsMuchStillDisagrees) {
    // The rabbit's surround (frame, border, title) around the dog's drawing.
    const auto& rabbit = artest::Book().Get(kRabbit);
    cv::Mat lookAlike = rabbit.colored.clone();
    artest::Book().Get(kDog).colored.copyTo(lookAlike, rabbit.stableMask == 0);
    for (double smear : {10.0, 15.0}) {
        for (double angle : {0.0, 35.0, 100.0}) {
            SCOPED_TRACE(testing::Message() << smear << " px at " << angle << " degrees");
            const Looks r = Check(lookAlike, smear, angle);
            EXPECT_FALSE(PrintCheck::Agrees(r.smeared))
                << r.smeared.cells << " cells, " << r.smeared.agreeing << " agreeing, "
                << r.smeared.contradicting << " contradicting";
        }
    }
}

// Direction of a kernel's long axis in degrees, 0-180, from its second moments.
double AxisDegrees(const cv::Mat& kernel) {
    const cv::Moments m = cv::moments(kernel);
    double a = 0.5 * std::atan2(2 * m.mu11, m.mu20 - m.mu02) * 180 / CV_PI;
    return a < 0 ? a + 180 : a;
}

double AngleApart(double a, double b) {
    const double d = std::fmod(std::abs(a - b), 180.0);
    return std::min(d, 180 - d);
}

// The smear's estimate must tell its direction, also for directions between those it tries and
// from a fit a little off, as detection's fits are: the verdict on a smeared page rests on it.
TEST_F(PrintCheckSmearTest, TheSmearIsEstimatedAlongItsDirection) {
    const cv::Mat& page = artest::Book().Get(kRabbit).colored;
    const SyntheticTarget sheet{page, rabbit_->Reference().printedSize, TargetPose::Facing(2.2, 20, 20, 15)};
    const cv::Matx33d truth = TargetGeometry::HomographyFromPose(camera_, sheet.pose, sheet.printedSize);
    struct Case {
        double smear, angle, offX, offY;
    };
    for (const Case c : {Case{10, 10, 0, 0}, Case{10, 55, 0, 0}, Case{10, 130, 0, 0}, Case{10, 80, 1.5, -1},
                         Case{14, 170, -1, 1.5}, Case{14, 100, 1, 1}}) {
        SCOPED_TRACE(testing::Message() << c.smear << " px at " << c.angle << " degrees, fit off by ("
                                        << c.offX << ", " << c.offY << ")");
        SyntheticConditions look;
        look.motionBlur = c.smear;
        look.motionAngle = c.angle;
        cv::Mat grey;
        cv::cvtColor(synth_.Render({{sheet}, look}, 0), grey, cv::COLOR_BGR2GRAY);
        const cv::Matx33d fit = cv::Matx33d(1, 0, c.offX, 0, 1, c.offY, 0, 0, 1) * truth;
        const cv::Mat kernel = SheetAligner::Softening(grey, *rabbit_, fit);
        ASSERT_FALSE(kernel.empty());
        EXPECT_LE(AngleApart(AxisDegrees(kernel), AxisDegrees(SmearKernel(c.smear, c.angle))), 12.0);
        if (c.offX != 0 || c.offY != 0) continue;  // the print is compared after alignment
        const auto r = PrintCheck::Compare(grey, *rabbit_, fit, 256, kernel);
        EXPECT_GE(2 * r.agreeing, r.cells) << r.cells << " cells, " << r.agreeing << " agreeing";
        EXPECT_LE(r.contradicting, 1);
        EXPECT_EQ(r.colourableContradicting, 0);
    }
}

// The whole detection on smeared frames: the rabbit's page, then its surround around another
// drawing, seen from a few sides and smeared along a few directions. The page is found; neither
// the rabbit nor the page whose drawing a look-alike shows may be taken for it.
TEST_F(PrintCheckSmearTest, DetectionFindsTheSmearedPageAndTakesNoSmearedLookAlike) {
    std::vector<std::unique_ptr<TargetModel>> models;
    std::vector<const TargetModel*> targets;
    for (std::size_t i = 0; i < dataset_->Targets().size(); ++i) {
        models.push_back(std::make_unique<TargetModel>(dataset_, i));
        targets.push_back(models.back().get());
    }
    TargetDetector detector{TrackerOptions{}};
    detector.SetTargets(targets);
    const auto& rabbit = artest::Book().Get(kRabbit);
    int ownMissed = 0;
    for (const char* inside : {kRabbit, kCat, kDog}) {
        cv::Mat picture = rabbit.colored.clone();
        artest::Book().Get(inside).colored.copyTo(picture, rabbit.stableMask == 0);
        const bool own = std::string(inside) == kRabbit;
        for (int view = 0; view < 4; ++view) {
            for (double smear : {8.0, 12.0}) {
                SCOPED_TRACE(testing::Message() << inside << " inside, view " << view << ", smear " << smear);
                const SyntheticTarget sheet{
                    picture, rabbit.printedSize,
                    TargetPose::Facing(2.0 + 0.2 * view, 10.0 * view, 90.0 * view, 25.0 * view)};
                SyntheticConditions look;
                look.motionBlur = smear;
                look.motionAngle = 40.0 * view + smear;
                cv::Mat grey;
                cv::cvtColor(synth_.Render({{sheet}, look}, view), grey, cv::COLOR_BGR2GRAY);
                const auto found = detector.Detect(grey, camera_, {}, {}, 4);
                if (own) {
                    // One view at most may be missed; a found page must be the rabbit, well placed.
                    ownMissed += found.empty();
                    ASSERT_LE(found.size(), 1u);
                    if (found.empty()) continue;
                    EXPECT_EQ(dataset_->Targets()[found[0].target].name, kRabbit);
                    EXPECT_LE(
                        artest::CornerError(TargetGeometry::ProjectCorners(found[0].alignment.homography),
                                            SyntheticCamera::CornersOf(camera_, sheet)),
                        2.0);
                    continue;
                }
                for (const auto& d : found) {
                    const auto r = PrintCheck::Compare(grey, *models[d.target], d.alignment.homography);
                    ADD_FAILURE() << "took " << dataset_->Targets()[d.target].name << ": " << r.cells
                                  << " cells, " << r.agreeing << " agreeing, " << r.contradicting
                                  << " contradicting";
                }
            }
        }
    }
    EXPECT_LE(ownMissed, 1);
}

}  // namespace
