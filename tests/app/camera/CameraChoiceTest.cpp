/*
 * Checks how a camera choice becomes a source of frames. MakeSource is given a video, an image
 * folder or the demo and must return something that can be read even when the path is bad; Watch
 * wraps a source and logs when its frames stop and come back. The tests write their input into a
 * temporary folder, read frames as the app would, and compare pixels and log lines.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <opencv2/imgcodecs.hpp>

#include "app/CameraChoice.h"
#include "tests/support/FrameDriver.h"

namespace {

using platform::engine::LogLevel;
using zorp::CameraChoice;

class CameraChoiceTest : public testsupport::FrameTest {
  protected:
    static CameraChoice Choice(CameraChoice::Kind kind, std::string path = "") {
        CameraChoice choice;
        choice.kind = kind;
        choice.path = std::move(path);
        return choice;
    }
    // Opens the source if needed and reads one frame; the result stays empty if the read gives
    // nothing, which is what the fallback test looks for.
    static cv::Mat Frame(const std::shared_ptr<platform::ar::FrameSource>& source) {
        cv::Mat frame;
        if (!source->IsOpen()) source->Open();
        source->Read(frame);
        return frame;
    }
    testsupport::TempDir files;
};

TEST_F(CameraChoiceTest, BadSourcesFallBackToTheDemoWithAClearLine) {
    // Bytes that are no video, and a folder with no images in it.
    const std::string notVideo = files.File("notes.mp4");
    // The temporary stream closes at the end of the statement, so the bytes are on disk before the
    // file is opened as a video.
    std::ofstream(notVideo) << "these are notes, not a video";
    std::filesystem::create_directories(files.Path() / "empty");
    std::ofstream(files.File("empty/readme.txt")) << "no pictures here";
    struct Case {
        CameraChoice choice;
        const char* line;
    };
    const Case cases[] = {
        {Choice(CameraChoice::Kind::Video, notVideo), "cannot open video"},
        {Choice(CameraChoice::Kind::Video, files.File("missing.mp4")), "no such file"},
        {Choice(CameraChoice::Kind::Images, files.File("empty")), "no images at"},
    };
    for (const Case& c : cases) {
        // Without this the fallback line of an earlier case would satisfy the check of a later
        // one.
        log.Clear();
        const auto source = CameraChoice::MakeSource(c.choice);
        ASSERT_TRUE(source);
        EXPECT_TRUE(log.Contains(LogLevel::Error, c.line)) << c.line;
        EXPECT_TRUE(log.Contains("using the demo camera")) << c.line;
        EXPECT_FALSE(Frame(source).empty()) << "the demo gives frames: " << c.line;
    }
}

TEST_F(CameraChoiceTest, AnImageFolderPlaysInNameOrderAndStartsOver) {
    // Written before a.png, so creation order and name order differ. Pixels are in blue, green,
    // red order: a.png has blue 200 and b.png blue 0, and PNG keeps the values exact.
    cv::imwrite(files.File("b.png"), cv::Mat(48, 64, CV_8UC3, cv::Scalar(0, 0, 200)));
    cv::imwrite(files.File("a.png"), cv::Mat(48, 64, CV_8UC3, cv::Scalar(200, 0, 0)));
    const auto source = CameraChoice::MakeSource(Choice(CameraChoice::Kind::Images, files.String()));
    EXPECT_TRUE(log.Contains("AR camera: images " + files.String()));
    ASSERT_TRUE(source->Open());
    std::vector<int> blue;
    // Five reads of two images pass the end of the folder twice.
    for (int i = 0; i < 5; ++i) {
        cv::Mat frame;
        ASSERT_TRUE(source->Read(frame)) << i;
        blue.push_back(frame.at<cv::Vec3b>(0, 0)[0]);
    }
    EXPECT_EQ(blue, (std::vector<int>{200, 0, 200, 0, 200}));
}

TEST_F(CameraChoiceTest, TheDemoShowsAColouredPageThatMoves) {
    const auto source = CameraChoice::MakeSource(Choice(CameraChoice::Kind::Demo));
    EXPECT_TRUE(log.Contains("the demo shows page01"));
    ASSERT_TRUE(source->Open());
    cv::Mat first;
    cv::Mat later;
    ASSERT_TRUE(source->Read(first));
    for (int i = 0; i < 60; ++i) ASSERT_TRUE(source->Read(later));
    EXPECT_EQ(first.size(), cv::Size(960, 720));
    // The L1 norm adds up the differences of all three channels, so the limit is a mean change of
    // 1 per pixel, summed over its channels.
    EXPECT_GT(cv::norm(first, later, cv::NORM_L1) / first.total(), 1.0) << "the hand-held page sways";
}

// A source that gives frames, fails for a while, then gives frames again: a webcam unplugged and
// plugged back.
class FlakySource : public platform::ar::FrameSource {
  public:
    bool Open() override { return open_ = true; }
    void Close() override { open_ = false; }
    bool IsOpen() const override { return open_; }
    bool Read(cv::Mat& frame) override {
        ++reads;
        // Failed reads count too: reads 1 to 3 give a frame, 4 to 100 fail, and from 101 on frames
        // come again.
        if (reads > 3 && reads <= 100) return false;
        frame = cv::Mat(4, 4, CV_8UC3, cv::Scalar(1, 2, 3));
        return true;
    }
    platform::ar::CameraIntrinsics Intrinsics() const override { return {}; }
    std::string Describe() const override { return "webcam 5"; }
    int reads = 0;

  private:
    // Read does not look at this, so closing and reopening the source does not shift the outage.
    bool open_ = false;
};

TEST_F(CameraChoiceTest, AWebcamFailingMidRunIsReportedOnceAndItsReturnToo) {
    auto flaky = std::make_shared<FlakySource>();
    const auto source = CameraChoice::Watch(flaky, false);
    source->Open();
    cv::Mat frame;
    int good = 0;
    for (int i = 0; i < 120; ++i) good += source->Read(frame) ? 1 : 0;
    // 3 frames before the outage and reads 101 to 120 after it. This holds only if each read of
    // the watcher makes exactly one read of the source.
    EXPECT_EQ(good, 3 + 20);
    // One line for 97 failed reads in a row, with the name taken from Describe.
    EXPECT_EQ(log.Count("webcam 5 stopped giving frames"), 1u);
    EXPECT_EQ(log.Count("webcam 5 gives frames again"), 1u);
}

}  // namespace
