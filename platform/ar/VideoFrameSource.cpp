#include "platform/ar/VideoFrameSource.h"

#include <opencv2/imgproc.hpp>

#include "platform/engine/Log.h"

namespace platform::ar {

VideoFrameSource::VideoFrameSource(std::string path, double horizontalFovDegrees)
    : path_(std::move(path)), fov_(horizontalFovDegrees) {}

bool VideoFrameSource::Open() {
    try {
        if (!capture_.open(path_)) {
            engine::Log::Error("AR camera: cannot open video '" + path_ + "'");
            return false;
        }
    } catch (const cv::Exception& e) {
        engine::Log::Error("AR camera: cannot open video '" + path_ + "': " + e.what());
        return false;
    }
    size_ = {static_cast<int>(capture_.get(cv::CAP_PROP_FRAME_WIDTH)),
             static_cast<int>(capture_.get(cv::CAP_PROP_FRAME_HEIGHT))};
    return true;
}

void VideoFrameSource::Close() { capture_.release(); }

bool VideoFrameSource::Read(cv::Mat& frame) {
    if (!capture_.isOpened()) return false;
    cv::Mat raw;
    try {
        if (!capture_.read(raw) || raw.empty()) return false;
    } catch (const cv::Exception&) {
        return false;
    }
    if (raw.channels() == 1) {
        cv::cvtColor(raw, frame, cv::COLOR_GRAY2BGR);
    } else if (raw.channels() == 4) {
        cv::cvtColor(raw, frame, cv::COLOR_BGRA2BGR);
    } else {
        frame = raw;
    }
    size_ = frame.size();
    return true;
}

CameraIntrinsics VideoFrameSource::Intrinsics() const { return CameraIntrinsics::FromFieldOfView(size_, fov_); }

}  // namespace platform::ar
