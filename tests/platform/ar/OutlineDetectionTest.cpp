/*
 * Renders a page lying on a dark table with a synthetic camera and checks that it can be located
 * by the edge of its paper once blur or smear defeats its features. The tests start with the
 * outline finder alone, go on to whole detection with the outline search off and on, then to
 * sheets that must be refused, and end with the alignment step given absurd starting fits. The
 * true corners come from the pose a sheet was rendered with, so errors are in frame pixels.
 */
#include <gtest/gtest.h>

#include <opencv2/imgproc.hpp>

#include "platform/ar/OutlineFinder.h"
#include "platform/ar/SheetAligner.h"
#include "platform/ar/TargetDetector.h"
#include "tests/platform/ar/ArTestBook.h"

namespace {

using namespace platform::ar;
using artest::kDog;
using artest::kRabbit;

// Detection by outline: a page on a plain table, seen where its features no longer match.
class OutlineDetectionTest : public ::testing::Test {
  protected:
    void SetUp() override {
        dataset_ = artest::BookDataset();
        for (std::size_t i = 0; i < dataset_->Targets().size(); ++i)
            models_.push_back(std::make_unique<TargetModel>(dataset_, i));
        // A plain, slightly uneven table top, darker than paper.
        cv::Mat table(camera_.size, CV_8UC3, cv::Scalar(70, 90, 110));
        // Unsigned, so negative draws saturate to 0: about half the channel values of the table
        // stay as they are and the others only get brighter.
        cv::Mat grain(camera_.size, CV_8UC3);
        cv::RNG rng(11);  // its own: the same table whatever ran before
        rng.fill(grain, cv::RNG::NORMAL, 0, 6);
        table += grain;
        synth_.SetBackground(table);
    }

    std::vector<Detection> Detect(const SyntheticShot& shot, bool outline) {
        TrackerOptions options;
        options.outlineSearch = outline;
        TargetDetector detector(options);
        // Borrowed pointers: models_ keeps ownership and outlives the detector, which is built
        // anew for each call so that no state passes between calls.
        std::vector<const TargetModel*> targets;
        for (const auto& m : models_) targets.push_back(m.get());
        detector.SetTargets(targets);
        cv::Mat grey;
        cv::cvtColor(synth_.Render(shot, 0), grey, cv::COLOR_BGR2GRAY);
        return detector.Detect(grey, camera_, {}, {}, 4);
    }

    // A name not in the dataset gives the target count, which equals no valid index, so a
    // comparison with it fails; as a subscript into models_ it would be out of range.
    std::size_t IndexOf(const std::string& name) const {
        for (std::size_t i = 0; i < dataset_->Targets().size(); ++i)
            if (dataset_->Targets()[i].name == name) return i;
        return dataset_->Targets().size();
    }

    // Must stay declared before synth_, whose initializer reads it: members are initialized in
    // order of declaration.
    const CameraIntrinsics camera_ = CameraIntrinsics::FromFieldOfView({640, 480}, 60);
    SyntheticCamera synth_{camera_, 5};
    std::shared_ptr<const Dataset> dataset_;
    // Same order as dataset_->Targets(), so an index from IndexOf picks the matching model.
    std::vector<std::unique_ptr<TargetModel>> models_;
};

TEST_F(OutlineDetectionTest, FindsTheSheetsOutlineWithinAFewPixelsUnderBlurAndSmear) {
    const SyntheticTarget sheet = artest::Sheet(kRabbit, TargetPose::Facing(2.2, 30, 20, 15));
    SyntheticConditions smear;
    smear.motionBlur = 15;
    smear.motionAngle = 35;
    const auto quads = OutlineFinder::Find(
        [&] {
            cv::Mat grey;
            cv::cvtColor(synth_.Render({{sheet}, smear}, 0), grey, cv::COLOR_BGR2GRAY);
            return grey;
        }(),
        0.01, 8);
    ASSERT_FALSE(quads.empty());
    const Quad truth = SyntheticCamera::CornersOf(camera_, sheet);
    // Corners in image order, starting anywhere.
    double best = 1e9;
    // Turn 1 compares found corners 1, 2, 3, 0 with true corners 0, 1, 2, 3. Only the starting
    // corner is free: a quad running the other way round matches at no turn. Only the first quad
    // is judged, so the sheet has to come first.
    for (int turn = 0; turn < 4; ++turn) {
        Quad turned{};
        for (int i = 0; i < 4; ++i) turned[i] = quads.front()[(i + turn) % 4];
        best = std::min(best, artest::CornerError(turned, truth));
    }
    EXPECT_LT(best, 8.0);
}

TEST_F(OutlineDetectionTest, FindsPagesTheFeaturesMissWithCornersWithinTwoPixels) {
    struct Case {
        const char* what;
        TargetPose pose;
        SyntheticConditions look;
    };
    std::vector<Case> cases;
    {
        SyntheticConditions smear;
        smear.motionBlur = 12;
        smear.motionAngle = 35;
        cases.push_back({"smeared 12 px", TargetPose::Facing(2.2, 20, 20, 15), smear});
        SyntheticConditions soft;
        soft.blurSigma = 3;
        cases.push_back({"blurred sigma 3", TargetPose::Facing(2.4, 10, 200, -40), soft});
    }
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const SyntheticTarget sheet = artest::Sheet(kRabbit, c.pose);
        const SyntheticShot shot{{sheet}, c.look};
        EXPECT_TRUE(Detect(shot, false).empty()) << "features alone find it: not a case for outlines";
        const auto found = Detect(shot, true);
        EXPECT_EQ(found.size(), 1u);
        // Leaves this case without reading found[0], which may not exist, and still runs the next
        // one.
        if (found.size() != 1) continue;
        EXPECT_EQ(found[0].target, IndexOf(kRabbit));
        // No turning here: the homography fixes which corner is which, so a fit turned on the page
        // fails even if it covers the sheet exactly.
        EXPECT_LE(artest::CornerError(TargetGeometry::ProjectCorners(found[0].alignment.homography),
                                      SyntheticCamera::CornersOf(camera_, sheet)),
                  2.0);
    }
}

TEST_F(OutlineDetectionTest, NeverTakesAPlainSheetOrALookAlikeForATarget) {
    const auto& rabbit = artest::Book().Get(kRabbit);
    const auto& dog = artest::Book().Get(kDog);
    // Cloned because cv::Mat copies share pixels: drawing into a plain copy would alter the book's
    // own page.
    cv::Mat lookAlike = rabbit.colored.clone();
    dog.colored.copyTo(lookAlike, rabbit.stableMask == 0);
    const cv::Mat blank(rabbit.colored.size(), CV_8UC3, cv::Scalar(245, 245, 245));
    cv::Mat framed = blank.clone();
    // The line's width follows the picture's: 600 pixels across give a frame from 60 to 540, 10
    // thick. Below 120 across the division would give 1 or 0, hence the minimum of 2.
    cv::rectangle(framed, {framed.cols / 10, framed.rows / 10}, {framed.cols * 9 / 10, framed.rows * 9 / 10},
                  cv::Scalar(20, 20, 20), std::max(2, framed.cols / 60));
    SyntheticConditions soft;
    soft.blurSigma = 2.5;
    struct Case {
        const char* what;
        cv::Mat picture;
        SyntheticConditions look;
    };
    const std::vector<Case> cases{
        {"a blank sheet", blank, {}},
        {"a sheet with a drawn frame", framed, {}},
        {"the rabbit's surround around the dog", lookAlike, {}},
        {"the same, blurred", lookAlike, soft},
        {"a page not in the dataset, blurred", dog.colored, soft},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const SyntheticTarget sheet{c.picture, {1, 1}, TargetPose::Facing(2.2, 20, 30, 10)};
        EXPECT_TRUE(Detect({{sheet}, c.look}, true).empty());
    }
}

// An outline's first correlation pass can run off to a fit many times the frame's size; the
// second pass then has no frame left to work on and must give up instead of throwing.
TEST_F(OutlineDetectionTest, ApproachGivesUpOnFitsFarLargerThanTheFrame) {
    const SyntheticTarget sheet = artest::Sheet(kRabbit, TargetPose::Facing(2.2, 0, 0, 0));
    cv::Mat grey;
    cv::cvtColor(synth_.Render({{sheet}, {}}, 0), grey, cv::COLOR_BGR2GRAY);
    const TargetModel& rabbit = *models_[IndexOf(kRabbit)];
    for (double size : {1e3, 1e5, 1e8}) {
        // Scales and shifts only: the unit square lands on a square centred on the frame's origin,
        // for 1000 from (-500, -500) to (500, 500).
        const cv::Matx33d huge(size, 0, -size / 2, 0, size, -size / 2, 0, 0, 1);
        std::optional<cv::Matx33d> near;
        // If the call throws, near stays empty and the check after it passes, so the two
        // expectations are both needed.
        EXPECT_NO_THROW(near = SheetAligner::Approach(grey, rabbit, huge)) << size;
        EXPECT_FALSE(near) << size;
    }
}

}  // namespace
