#pragma once

#include <opencv2/videoio.hpp>

#include "platform/ar/FrameSource.h"

namespace platform::ar {

// A live camera through OpenCV (desktop builds). Intrinsics assume the given horizontal field of view.
class WebcamFrameSource : public FrameSource {
  public:
    explicit WebcamFrameSource(int device = 0, cv::Size requested = {1280, 720},
                               double horizontalFovDegrees = 60);

    bool Open() override;
    void Close() override;
    bool IsOpen() const override { return capture_.isOpened(); }
    bool Read(cv::Mat& frame) override;
    CameraIntrinsics Intrinsics() const override;
    std::string Describe() const override { return "webcam " + std::to_string(device_); }

  private:
    int device_;
    cv::Size requested_;
    double fov_;
    cv::Size size_;
    cv::VideoCapture capture_;
};

}  // namespace platform::ar
