/*
 * Opens image folders, videos and the synthetic camera as frame sources and reads each to its end.
 * The disk tests write small pictures whose grey level encodes their number, so the numbers read
 * back show both the order and any frame lost or repeated. A source has to be opened before Read
 * gives frames, and Read returning false marks the end or a source that is not open. The fixture
 * supplies a data directory and the captured log, in which failures must appear.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <opencv2/imgcodecs.hpp>

#include "platform/ar/ImageFolderFrameSource.h"
#include "platform/ar/SyntheticCamera.h"
#include "platform/ar/VideoFrameSource.h"
#include "tests/support/FrameDriver.h"

namespace {

namespace fs = std::filesystem;
using namespace platform::ar;

// Frames that say which one they are: frame n is filled with grey level 10 n.
cv::Mat Numbered(int n, cv::Size size = {64, 48}) {
    // Works for n up to 25; from 26 on the level would pass 255 and saturate, and frames could no
    // longer be told apart.
    return cv::Mat(size, CV_8UC3, cv::Scalar::all(10 * n));
}
int NumberOf(const cv::Mat& frame) {
    // The mean over the picture and the rounding absorb small losses of a lossy format: a level of
    // 29.8 still gives 3.
    return static_cast<int>(std::lround(cv::mean(frame)[0] / 10));
}

class FrameSourceTest : public testsupport::FrameTest {
  protected:
    // The base class is set up first, and only then is its data directory asked for.
    void SetUp() override {
        FrameTest::SetUp();
        dir_ = DataDir();
    }
    fs::path dir_;
};

TEST_F(FrameSourceTest, ImageFolderGivesItsImagesInNameOrderAtTheFirstSize) {
    cv::imwrite((dir_ / "b_02.png").string(), Numbered(2, {128, 96}));  // another size: resized
    // Written after b_02, so the order expected below can only come from the names, and a_01 sets
    // the size for all.
    cv::imwrite((dir_ / "a_01.png").string(), Numbered(1));
    cv::imwrite((dir_ / "c_03.jpg").string(), Numbered(3));
    std::ofstream(dir_ / "notes.txt") << "not an image";
    // Has an image's extension but no image inside, so it is tried and fails to decode; notes.txt
    // must not yield a frame either.
    std::ofstream(dir_ / "d_04.png") << "broken";
    ImageFolderFrameSource source(dir_.string(), 90);
    ASSERT_TRUE(source.Open());
    std::vector<int> seen;
    cv::Mat frame;
    while (source.Read(frame)) {
        EXPECT_EQ(frame.size(), cv::Size(64, 48));
        EXPECT_EQ(frame.type(), CV_8UC3);
        seen.push_back(NumberOf(frame));
    }
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 3}));
    EXPECT_TRUE(log.Contains("cannot read image"));  // the broken one is skipped
    const auto k = source.Intrinsics();
    EXPECT_EQ(k.size, cv::Size(64, 48));
    EXPECT_NEAR(k.HorizontalFovDegrees(), 90, 1e-9);
}

TEST_F(FrameSourceTest, SourcesThatCannotOpenSaySo) {
    // The directory exists but holds nothing yet, which counts as a failure to open, not as a
    // source with zero frames.
    ImageFolderFrameSource empty(dir_.string());
    EXPECT_FALSE(empty.Open());
    EXPECT_TRUE(log.Contains(platform::engine::LogLevel::Error, "no images at"));
    VideoFrameSource missing((dir_ / "missing.avi").string());
    EXPECT_FALSE(missing.Open());
    EXPECT_TRUE(log.Contains(platform::engine::LogLevel::Error, "cannot open video"));
    cv::Mat frame;
    // Reading after a failed Open must return false rather than throw or give a stale frame.
    EXPECT_FALSE(missing.Read(frame));
}

TEST_F(FrameSourceTest, VideoSourceReadsAnImageSequence) {
    for (int n = 1; n <= 4; ++n) {
        char name[32];
        // The files count from 0 and the pictures from 1: shot_000.png holds number 1. A skipped
        // first file would show as a missing 1.
        std::snprintf(name, sizeof name, "shot_%03d.png", n - 1);
        cv::imwrite((dir_ / name).string(), Numbered(n));
    }
    // The %03d stays in the path: OpenCV takes it as the pattern of a numbered image sequence.
    VideoFrameSource source((dir_ / "shot_%03d.png").string(), 60);
    ASSERT_TRUE(source.Open());
    std::vector<int> seen;
    cv::Mat frame;
    while (source.Read(frame)) seen.push_back(NumberOf(frame));
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ(source.Intrinsics().size, cv::Size(64, 48));
}

TEST_F(FrameSourceTest, SyntheticCameraPlaysItsScriptThenEnds) {
    SyntheticCamera camera(CameraIntrinsics::FromFieldOfView({80, 60}, 60), 9);
    cv::Mat frame;
    EXPECT_FALSE(camera.Read(frame));  // not open yet
    ASSERT_TRUE(camera.Open());
    std::vector<int> asked;
    camera.SetScript(
        [&](int i) {
            // Records which frame numbers the camera asks for: each of 0, 1 and 2 once and in
            // order, with no call for a fourth frame.
            asked.push_back(i);
            return SyntheticShot{};
        },
        3);
    int frames = 0;
    while (camera.Read(frame)) {
        EXPECT_EQ(frame.size(), cv::Size(80, 60));
        ++frames;
    }
    EXPECT_EQ(frames, 3);
    EXPECT_EQ(asked, (std::vector<int>{0, 1, 2}));
}

}  // namespace
