#pragma once

#include <opencv2/videoio.hpp>
#include <string>

#include "platform/ar/FrameSource.h"

namespace platform::ar {

// Frames of a video file, or of an image sequence named by a printf pattern ("shot_%04d.png"),
// through cv::VideoCapture. Intrinsics assume square pixels and the given horizontal field of view.
class VideoFrameSource : public FrameSource {
  public:
    explicit VideoFrameSource(std::string path, double horizontalFovDegrees = 60);

    bool Open() override;
    void Close() override;
    bool IsOpen() const override { return capture_.isOpened(); }
    bool Read(cv::Mat& frame) override;
    CameraIntrinsics Intrinsics() const override;
    std::string Describe() const override { return "video " + path_; }

  private:
    std::string path_;
    double fov_;
    cv::Size size_;
    cv::VideoCapture capture_;
};

}  // namespace platform::ar
