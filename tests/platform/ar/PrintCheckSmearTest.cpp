// The print check on a frame smeared by a moving camera: lines along the smear stay, lines across
// it are wiped, which no defocus of the reference reproduces. Smeared as the frame is, the
// reference must agree with its own page and still tell a look-alike from it.
#include <gtest/gtest.h>

#include <opencv2/imgproc.hpp>

#include "platform/ar/PrintCheck.h"
#include "platform/ar/SheetAligner.h"
#include "tests/platform/ar/ArTestBook.h"

namespace {

using namespace platform::ar;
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

}  // namespace
