#pragma once

#include <opencv2/core.hpp>
#include <string>
#include <utility>
#include <vector>

#include "platform/ar/CameraIntrinsics.h"
#include "platform/ar/FrameSource.h"

namespace testsupport {

// Hands out the frames it was given, one a read, then reports the end: frames made beforehand
// cost the loop that reads them nothing.
class FrameList : public platform::ar::FrameSource {
  public:
    FrameList(platform::ar::CameraIntrinsics camera, std::vector<cv::Mat> frames,
              std::string name = "the list")
        : camera_(camera), frames_(std::move(frames)), name_(std::move(name)) {}
    bool Open() override { return open_ = true; }
    void Close() override { open_ = false; }
    bool IsOpen() const override { return open_; }
    bool Read(cv::Mat& frame) override {
        if (next_ >= frames_.size()) return false;
        frame = frames_[next_++];
        return true;
    }
    platform::ar::CameraIntrinsics Intrinsics() const override { return camera_; }
    std::string Describe() const override { return name_; }

  private:
    platform::ar::CameraIntrinsics camera_;
    std::vector<cv::Mat> frames_;
    std::string name_;
    std::size_t next_ = 0;
    bool open_ = false;
};

}  // namespace testsupport
