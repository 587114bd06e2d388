#include <gtest/gtest.h>

#include <algorithm>
#include <opencv2/features2d.hpp>
#include <opencv2/imgproc.hpp>
#include <string>
#include <tuple>

#include "platform/ar/FeatureExtractor.h"
#include "tests/platform/ar/ArTestBook.h"

namespace {

using namespace platform::ar;

// The rabbit's print turned and shrunk into a camera-sized frame, then enlarged twice as detection
// enlarges small frames: every pyramid level holds corners.
const cv::Mat& Frame() {
    static const cv::Mat frame = [] {
        cv::Mat grey, view, large;
        cv::cvtColor(artest::Book().Get(artest::kRabbit).print, grey, cv::COLOR_BGR2GRAY);
        cv::Matx23d turn = cv::getRotationMatrix2D({grey.cols / 2.0f, grey.rows / 2.0f}, 15, 0.7);
        turn(0, 2) += 320 - grey.cols / 2.0;
        turn(1, 2) += 240 - grey.rows / 2.0;
        cv::warpAffine(grey, view, turn, {640, 480}, cv::INTER_AREA, cv::BORDER_CONSTANT, cv::Scalar(200));
        cv::resize(view, large, {}, 2, 2, cv::INTER_LINEAR);
        return large;
    }();
    return frame;
}

auto Key(const cv::KeyPoint& k) {
    return std::make_tuple(k.octave, k.pt.y, k.pt.x, k.response, k.angle, k.size);
}

// The extractor builds ORB's scale pyramid once for detection and description; what it gives must
// be what the library's ORB gives: its detections (the spread step keeping some) and, for those,
// its descriptors to the bit.
TEST(FeatureExtractorTest, OrbGivesTheLibrarysKeypointsAndDescriptors) {
    const cv::Mat& frame = Frame();
    // A mask of classes, as datasets use: any nonzero value keeps a keypoint at full scale, but
    // the library's smaller scales keep only what was 255.
    cv::Mat hidden(frame.size(), CV_8U, cv::Scalar(255));
    cv::fillConvexPoly(hidden, std::vector<cv::Point>{{100, 80}, {700, 120}, {650, 600}, {90, 500}},
                       cv::Scalar(0));
    cv::rectangle(hidden, cv::Rect(800, 300, 400, 500), cv::Scalar(128), cv::FILLED);
    cv::Mat wider;
    cv::copyMakeBorder(frame, wider, 5, 9, 7, 3, cv::BORDER_REFLECT);
    const struct {
        std::string name;
        cv::Mat grey, mask;
    } cases[] = {
        {"whole frame", frame, {}},
        {"masked", frame, hidden},
        {"part of a larger image", wider(cv::Rect(7, 5, frame.cols, frame.rows)), {}},
    };
    constexpr int kBudget = 500;
    const FeatureExtractor extractor({FeatureKind::Orb, kBudget, 0});
    const auto orb = cv::ORB::create(2 * kBudget, 1.2f, 8, 31, 0, 2, cv::ORB::HARRIS_SCORE, 31, 12);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<cv::KeyPoint> keypoints, detected;
        cv::Mat descriptors, expected;
        extractor.Extract(c.grey, c.mask, keypoints, descriptors);
        orb->detect(c.grey, detected, c.mask);
        ASSERT_GT(detected.size(), static_cast<std::size_t>(kBudget));
        ASSERT_EQ(keypoints.size(), static_cast<std::size_t>(kBudget));
        ASSERT_EQ(descriptors.rows, kBudget);

        std::vector<int> levels;
        for (const auto& k : keypoints) levels.push_back(k.octave);
        EXPECT_TRUE(std::is_sorted(levels.begin(), levels.end()));
        EXPECT_GT(levels.back(), 4);
        std::sort(detected.begin(), detected.end(),
                  [](const cv::KeyPoint& a, const cv::KeyPoint& b) { return Key(a) < Key(b); });
        for (const auto& k : keypoints) {
            EXPECT_TRUE(std::binary_search(
                detected.begin(), detected.end(), k,
                [](const cv::KeyPoint& a, const cv::KeyPoint& b) { return Key(a) < Key(b); }))
                << "level " << k.octave << " at " << k.pt;
        }

        std::vector<cv::KeyPoint> described = keypoints;
        orb->compute(c.grey, described, expected);
        ASSERT_EQ(described.size(), keypoints.size());
        for (std::size_t i = 0; i < described.size(); ++i) ASSERT_EQ(Key(described[i]), Key(keypoints[i]));
        EXPECT_EQ(cv::norm(descriptors, expected, cv::NORM_HAMMING), 0);
    }
}

}  // namespace
