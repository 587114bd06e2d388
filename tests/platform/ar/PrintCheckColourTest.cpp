// The print check given the frame's colour: crayon over and beside a page's outlines is a child's
// colouring, not another page's drawing, while a look-alike's other drawing, printed in ink, still
// shows, also when a white balance off tints the frame.
#include <gtest/gtest.h>

#include <opencv2/imgproc.hpp>

#include "platform/ar/PrintCheck.h"
#include "platform/ar/SheetAligner.h"
#include "platform/ar/TargetDetector.h"
#include "tests/platform/ar/ArTestBook.h"

namespace {

using namespace platform::ar;
using artest::kDog;
using artest::kRabbit;

// Waxy strokes of clear colours across the part of `page` a child colours, over its lines.
cv::Mat Crayoned(const cv::Mat& picture, const bookart::PrintedTarget& page, int seed) {
    static const cv::Scalar kColours[] = {{40, 40, 220},  {220, 70, 30},  {40, 180, 40},
                                          {200, 60, 200}, {30, 150, 240}, {170, 40, 90}};
    cv::Mat out = picture.clone();
    cv::RNG rng(static_cast<std::uint64_t>(seed));
    bookart::Crayon(out, page, 24, rng, [](int k) { return kColours[k % 6]; });
    return out;
}

// How a frame is spoilt, beside blur or smear.
struct Spoil {
    double blur = 0, smear = 0;
    bool cast = false, dark = false;
    int jpeg = 0;
};

SyntheticConditions Looks(const Spoil& s, double angle) {
    SyntheticConditions look;
    look.blurSigma = s.blur;
    look.motionBlur = s.smear;
    look.motionAngle = angle;
    if (s.cast) look.cast = {1.25, 1.0, 0.75};
    if (s.dark) {
        look.gain = 0.5;
        look.darkNoise = 10;
    }
    look.jpegQuality = s.jpeg;
    return look;
}

std::string Describe(const PrintCheck::Result& r) {
    return testing::PrintToString(r.cells) + " cells, " + testing::PrintToString(r.agreeing) + " agreeing, " +
           testing::PrintToString(r.contradicting) + " contradicting, " +
           testing::PrintToString(r.colourableContradicting) + " of them where a child colours";
}

class PrintCheckColourTest : public ::testing::Test {
  protected:
    void SetUp() override {
        dataset_ = artest::BookDataset();
        for (std::size_t i = 0; i < dataset_->Targets().size(); ++i) {
            models_.push_back(std::make_unique<TargetModel>(dataset_, i));
            targets_.push_back(models_.back().get());
            if (dataset_->Targets()[i].name == kRabbit) {
                rabbit_ = models_.back().get();
                rabbitIndex_ = i;
            }
        }
        ASSERT_TRUE(rabbit_);
        synth_.SetBackground(cv::Mat(camera_.size, CV_8UC3, cv::Scalar(70, 90, 110)));
    }

    // The frame of `picture` printed as the rabbit's sheet, seen from one of a few sides.
    cv::Mat Render(const cv::Mat& picture, const Spoil& spoil, int view, cv::Matx33d* truth = nullptr) {
        const SyntheticTarget sheet{
            picture, rabbit_->Reference().printedSize,
            TargetPose::Facing(2.1 + 0.15 * view, 12.0 * view, 70.0 * view, 20.0 * view)};
        if (truth) *truth = TargetGeometry::HomographyFromPose(camera_, sheet.pose, sheet.printedSize);
        return synth_.Render({{sheet}, Looks(spoil, 30.0 + 50.0 * view)}, view);
    }

    // The verdict detection gives a soft frame from the true fit: against the reference softened
    // or smeared as the frame is, no contradiction where a child colours and one at most elsewhere.
    static PrintCheck::Result SoftCheck(const cv::Mat& grey, const TargetModel& model, const cv::Matx33d& fit,
                                        const cv::Mat& colour) {
        const cv::Mat softening = SheetAligner::Softening(grey, model, fit);
        return PrintCheck::Compare(grey, model, fit, 256, softening, {}, colour);
    }
    static bool Clean(const PrintCheck::Result& r) {
        return r.contradicting <= 1 && r.colourableContradicting == 0;
    }

    const CameraIntrinsics camera_ = CameraIntrinsics::FromFieldOfView({640, 480}, 60);
    SyntheticCamera synth_{camera_, 11};
    std::shared_ptr<const Dataset> dataset_;
    std::vector<std::unique_ptr<TargetModel>> models_;
    std::vector<const TargetModel*> targets_;
    const TargetModel* rabbit_ = nullptr;
    std::size_t rabbitIndex_ = 0;
};

// Grey alone takes strokes of crayon across the outlines for lines the reference lacks; seen in
// colour, where the ink still shows the outlines, they are a child's and contradict nothing. Strokes
// of crayon that hide the outlines stay contradicting: a look-alike's drawing would do the same.
TEST_F(PrintCheckColourTest, CrayonOverTheLinesIsNotTakenForPrintOnceColourIsSeen) {
    const auto& rabbit = artest::Book().Get(kRabbit);
    struct Case {
        const char* what;
        Spoil spoil;
    };
    const Case cases[] = {
        {"blur 2", {2, 0, false, false, 0}},
        {"blur 3", {3, 0, false, false, 0}},
        {"smear 10", {0, 10, false, false, 0}},
        {"blur 2, colour cast", {2, 0, true, false, 0}},
        {"blur 2, dark and noisy", {2, 0, false, true, 0}},
        {"blur 2, JPEG 60", {2, 0, false, false, 60}},
    };
    int greyContradicting = 0, colourContradicting = 0;
    for (const auto& c : cases) {
        for (int view = 0; view < 3; ++view) {
            SCOPED_TRACE(testing::Message() << c.what << ", view " << view);
            cv::Matx33d truth;
            const cv::Mat frame = Render(Crayoned(rabbit.colored, rabbit, view), c.spoil, view, &truth);
            cv::Mat grey;
            cv::cvtColor(frame, grey, cv::COLOR_BGR2GRAY);
            const auto withoutColour = SoftCheck(grey, *rabbit_, truth, cv::Mat());
            const auto withColour = SoftCheck(grey, *rabbit_, truth, frame);
            greyContradicting += withoutColour.contradicting;
            colourContradicting += withColour.contradicting;
            // Colour only ever excuses: the same cells compare, and none contradicts that did not.
            EXPECT_EQ(withColour.cells, withoutColour.cells);
            EXPECT_LE(withColour.contradicting, withoutColour.contradicting)
                << Describe(withColour) << "; grey alone: " << Describe(withoutColour);
            // The frame the verdict turns on: strongly blurred, two cells of crayon contradict in grey.
            if (c.spoil.blur == 3 && view == 2) {
                EXPECT_FALSE(Clean(withoutColour)) << Describe(withoutColour);
                EXPECT_TRUE(Clean(withColour)) << Describe(withColour);
            }
        }
    }
    EXPECT_LT(colourContradicting, greyContradicting);
}

// A frame with an alpha channel is judged as its colour; a grey frame given for colour, as none.
TEST_F(PrintCheckColourTest, TheColourFrameMayHaveAlphaOrBeGrey) {
    const auto& rabbit = artest::Book().Get(kRabbit);
    cv::Matx33d truth;
    const cv::Mat frame = Render(Crayoned(rabbit.colored, rabbit, 2), {3, 0, false, false, 0}, 2, &truth);
    cv::Mat grey, bgra;
    cv::cvtColor(frame, grey, cv::COLOR_BGR2GRAY);
    cv::cvtColor(frame, bgra, cv::COLOR_BGR2BGRA);
    auto same = [](const PrintCheck::Result& a, const PrintCheck::Result& b) {
        return a.cells == b.cells && a.agreeing == b.agreeing && a.contradicting == b.contradicting &&
               a.colourableContradicting == b.colourableContradicting;
    };
    EXPECT_TRUE(same(SoftCheck(grey, *rabbit_, truth, bgra), SoftCheck(grey, *rabbit_, truth, frame)));
    EXPECT_TRUE(same(SoftCheck(grey, *rabbit_, truth, grey), SoftCheck(grey, *rabbit_, truth, cv::Mat())));
}

// The whole detection, given colour: the crayoned rabbit is still found though blurred; the
// rabbit's surround around another drawing printed in ink, plain or coloured in, is never taken,
// sharp, blurred, smeared, tinted or dark. Crayoned over as well, the other drawing hides under the
// strokes as the rabbit's own outlines do: then colour may take nothing that grey alone refuses.
TEST_F(PrintCheckColourTest, DetectionFindsTheCrayonedPageAndTakesNoLookAlike) {
    TargetDetector detector{TrackerOptions{}};
    detector.SetTargets(targets_);
    const auto& rabbit = artest::Book().Get(kRabbit);
    const auto& dog = artest::Book().Get(kDog);

    int found = 0, frames = 0;
    for (double blur : {2.0, 2.5}) {
        for (int view = 0; view < 4; ++view) {
            SCOPED_TRACE(testing::Message() << "crayoned rabbit, blur " << blur << ", view " << view);
            cv::Matx33d truth;
            const cv::Mat frame = Render(Crayoned(rabbit.colored, rabbit, 10 + view), {blur}, view, &truth);
            cv::Mat grey;
            cv::cvtColor(frame, grey, cv::COLOR_BGR2GRAY);
            ++frames;
            const auto detections = detector.Detect(grey, camera_, {}, {}, 4, frame);
            ASSERT_LE(detections.size(), 1u);
            if (detections.empty()) continue;
            ++found;
            EXPECT_EQ(detections[0].target, rabbitIndex_);
            EXPECT_LE(artest::CornerError(TargetGeometry::ProjectCorners(detections[0].alignment.homography),
                                          TargetGeometry::ProjectCorners(truth)),
                      2.0);
        }
    }
    EXPECT_GE(found, frames - 1);

    struct Inside {
        const char* what;
        cv::Mat picture;
        bool crayoned;
    };
    const Inside insides[] = {
        {"the dog's print", dog.print, false},
        {"the dog coloured in", dog.colored, false},
        {"the dog coloured in and crayoned over", Crayoned(dog.colored, rabbit, 3), true},
    };
    struct Case {
        const char* what;
        Spoil spoil;
    };
    const Case cases[] = {
        {"sharp", {}},
        {"blur 2.5", {2.5, 0, false, false, 0}},
        {"smear 10", {0, 10, false, false, 0}},
        {"colour cast", {0, 0, true, false, 0}},
        {"colour cast, blur 2.5", {2.5, 0, true, false, 0}},
        {"dark and noisy, blur 2", {2, 0, false, true, 0}},
    };
    for (const auto& inside : insides) {
        cv::Mat lookAlike = rabbit.colored.clone();
        inside.picture.copyTo(lookAlike, rabbit.stableMask == 0);
        for (const auto& c : cases) {
            for (int view = 0; view < 3; ++view) {
                SCOPED_TRACE(testing::Message() << inside.what << " inside, " << c.what << ", view " << view);
                const cv::Mat frame = Render(lookAlike, c.spoil, view);
                cv::Mat grey;
                cv::cvtColor(frame, grey, cv::COLOR_BGR2GRAY);
                const auto taken = detector.Detect(grey, camera_, {}, {}, 4, frame);
                if (inside.crayoned && !taken.empty() && !detector.Detect(grey, camera_, {}, {}, 4).empty())
                    continue;
                for (const auto& d : taken) {
                    const auto r = PrintCheck::Compare(grey, *targets_[d.target], d.alignment.homography, 256,
                                                       {}, d.alignment.bend, frame);
                    ADD_FAILURE() << "took " << dataset_->Targets()[d.target].name << ": " << Describe(r);
                }
            }
        }
    }
}

}  // namespace
