/*
 * Feeds the camera device lists of frames, good and unusable, and checks what reaches its texture,
 * its frame count and the log. Each case runs on a reset frame loop with the tracker started, so
 * the test can also see that a refused frame never gets as far as the tracker. A marked corner
 * pixel shows whether orientation and channel order survive the copy.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "platform/ar/CameraDevice.h"
#include "platform/ar/FrameSource.h"
#include "platform/ar/TrackerManager.h"
#include "tests/support/FrameDriver.h"
#include "tests/support/FrameList.h"

namespace {

using namespace platform;

class CameraDeviceTest : public testsupport::FrameTest {};

// A frame with its top-left pixel marked.
cv::Mat Marked(int width, int height, int type, cv::Scalar fill, cv::Scalar corner) {
    cv::Mat m(height, width, type, fill);
    // The rectangle is a view into the same pixels, so this writes into the picture itself.
    m(cv::Rect(0, 0, 1, 1)).setTo(corner);
    return m;
}

// Takes red, green, blue, while OpenCV colours are given as blue, green, red: the corner (10, 20,
// 200) is expected here as 200, 20, 10. Texture colours run from 0 to 1, hence the factor and the
// tolerance of one step.
void ExpectCorner(const engine::Texture2D& texture, double r, double g, double b) {
    const engine::Color c = texture.GetPixel(0, 0);
    EXPECT_NEAR(c.r * 255, r, 1);
    EXPECT_NEAR(c.g * 255, g, 1);
    EXPECT_NEAR(c.b * 255, b, 1);
}

// Frames the tracker cannot use are refused before they are copied anywhere (a 10,000 x 10,000
// frame would take a 300 MB texture first), with one warning; the others reach the texture the
// right way round, whatever their channels and row stride.
TEST_F(CameraDeviceTest, RefusesFramesTheTrackerCannotUseBeforeCopyingThem) {
    const cv::Mat good = Marked(64, 48, CV_8UC3, cv::Scalar(0, 0, 0), cv::Scalar(10, 20, 200));
    // The picture sits in the middle 64 columns of a 128-column one. A view of it has rows of 192
    // bytes that start 384 bytes apart, so a copy that took the rows as adjacent would mix in the
    // surrounding pixels.
    cv::Mat wide(48, 128, CV_8UC3, cv::Scalar(1, 1, 1));
    Marked(64, 48, CV_8UC3, cv::Scalar(5, 5, 5), cv::Scalar(30, 60, 90))
        .copyTo(wide(cv::Rect(32, 0, 64, 48)));
    cv::Mat deep;
    // The same picture with 16 bits a channel; 200 becomes 51200, which still fits. Size and
    // channel count stay good, so only the depth can be the reason to refuse it.
    good.convertTo(deep, CV_16UC3, 256);
    struct Case {
        const char* what;
        cv::Mat frame;
        const char* warning;  // none: taken
        double r, g, b;       // the texture's top-left pixel when taken
    } const cases[] = {
        {"1 x 1", cv::Mat(1, 1, CV_8UC3, cv::Scalar::all(9)), "too small"},
        {"10000 x 10000", cv::Mat(10000, 10000, CV_8U, cv::Scalar::all(9)), "too large"},
        {"16 bits a channel", deep, "8 bits"},
        {"two channels", cv::Mat(48, 64, CV_8UC2, cv::Scalar::all(9)), "2 channels"},
        {"BGRA", Marked(80, 60, CV_8UC4, cv::Scalar::all(0), cv::Scalar(40, 50, 60, 255)), nullptr, 60, 50,
         40},
        {"grey", Marked(80, 60, CV_8UC1, cv::Scalar::all(0), cv::Scalar(77)), nullptr, 77, 77, 77},
        {"a wider row stride", wide(cv::Rect(32, 0, 64, 48)), nullptr, 90, 60, 30},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        engine::FrameLoop::Get().Reset();
        log.Clear();
        // The case's frame comes twice between two good ones: twice to show that the warning is
        // not repeated, and a good one last to show that the device carries on.
        ar::CameraDevice::SetFrameSource(std::make_shared<testsupport::FrameList>(
            ar::CameraIntrinsics::FromFieldOfView({64, 48}, 60), std::vector{good, c.frame, c.frame, good}));
        ASSERT_TRUE(ar::CameraDevice::Start());
        ar::TrackerManager::GetObjectTracker().Start();
        // Fetched once, before the frames run, so the later checks need the device to keep
        // updating this same texture, also when the frame size changes.
        const auto texture = ar::CameraDevice::Texture();

        Frames(3);
        if (c.warning) {
            // Of three frames only the first good one counts, and the texture and Frame() still
            // hold that one.
            EXPECT_EQ(ar::CameraDevice::FrameCount(), 1u);
            EXPECT_EQ(log.Count("Camera device: frame of the list ignored"), 1u) << "said once";
            EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, c.warning))
                << ::testing::PrintToString(log.Lines());
            EXPECT_EQ(texture->Width(), 64);
            EXPECT_EQ(texture->Height(), 48);
            ExpectCorner(*texture, 200, 20, 10);
            EXPECT_EQ(ar::CameraDevice::Frame().size(), good.size());
        } else {
            // The good frame and both copies of the case's frame count, and the texture has taken
            // on the new size.
            EXPECT_EQ(ar::CameraDevice::FrameCount(), 3u);
            EXPECT_FALSE(log.Contains("ignored")) << ::testing::PrintToString(log.Lines());
            EXPECT_EQ(texture->Width(), c.frame.cols);
            EXPECT_EQ(texture->Height(), c.frame.rows);
            ExpectCorner(*texture, c.r, c.g, c.b);
        }
        EXPECT_FALSE(log.Contains("AR tracker: frame ignored")) << "the tracker never saw it";

        Frames(1);
        // The closing good frame adds one to either count: 1 becomes 2 after refusals, 3 becomes 4
        // otherwise.
        EXPECT_EQ(ar::CameraDevice::FrameCount(), c.warning ? 2u : 4u) << "good frames are taken again";
        ExpectCorner(*texture, 200, 20, 10);
    }
}

}  // namespace
