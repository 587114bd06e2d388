/*
 * Delivers live webcam frames in the format the capture gives, without converting channels. Open
 * asks for a resolution, and the size used by Intrinsics comes from what the device reports and
 * then from each frame read.
 */
#include "platform/ar/WebcamFrameSource.h"

#include "platform/engine/Log.h"

namespace platform::ar {

WebcamFrameSource::WebcamFrameSource(int device, cv::Size requested, double horizontalFovDegrees)
    : device_(device), requested_(requested), fov_(horizontalFovDegrees) {}

bool WebcamFrameSource::Open() {
    try {
        if (!capture_.open(device_)) {
            engine::Log::Error("AR camera: cannot open webcam " + std::to_string(device_));
            return false;
        }
        // The size is a request made on the open device, which may settle on another mode.
        capture_.set(cv::CAP_PROP_FRAME_WIDTH, requested_.width);
        capture_.set(cv::CAP_PROP_FRAME_HEIGHT, requested_.height);
    } catch (const cv::Exception& e) {
        engine::Log::Error("AR camera: cannot open webcam " + std::to_string(device_) + ": " + e.what());
        return false;
    }
    // Read back for that reason: after asking for 1280x720, a camera that reports 640x480 gets
    // intrinsics for 640x480.
    size_ = {static_cast<int>(capture_.get(cv::CAP_PROP_FRAME_WIDTH)),
             static_cast<int>(capture_.get(cv::CAP_PROP_FRAME_HEIGHT))};
    return true;
}

void WebcamFrameSource::Close() {
    capture_.release();
}

bool WebcamFrameSource::Read(cv::Mat& frame) {
    if (!capture_.isOpened()) return false;
    try {
        // Reads straight into the caller's frame, so its old content may be gone after a failure.
        if (!capture_.read(frame) || frame.empty()) return false;
    } catch (const cv::Exception&) {
        return false;
    }
    size_ = frame.size();
    return true;
}

CameraIntrinsics WebcamFrameSource::Intrinsics() const {
    return CameraIntrinsics::FromFieldOfView(size_, fov_);
}

}  // namespace platform::ar
