#pragma once

#include <opencv2/core.hpp>
#include <string>

#include "platform/ar/CameraIntrinsics.h"

namespace platform::ar {

// Camera frames, one per Read, as 8-bit BGR images of one size.
class FrameSource {
  public:
    virtual ~FrameSource() = default;

    virtual bool Open() = 0;
    virtual void Close() = 0;
    virtual bool IsOpen() const = 0;
    // The next frame; false at the end of the source or when it fails (the source stays open).
    virtual bool Read(cv::Mat& frame) = 0;
    // Known once open (a file source learns its size from the first frame).
    virtual CameraIntrinsics Intrinsics() const = 0;
    virtual std::string Describe() const = 0;
};

}  // namespace platform::ar
