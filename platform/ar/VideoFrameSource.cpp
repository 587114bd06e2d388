/*
 * Reads a video or image sequence and hands out frames as BGR. Open must succeed before Read can
 * deliver anything, and Intrinsics follows the size last recorded by either. Failures to open are
 * logged, whereas Read reports the end of the video and a decoding error alike as false.
 */
#include "platform/ar/VideoFrameSource.h"

#include <filesystem>
#include <opencv2/imgproc.hpp>

#include "platform/engine/Log.h"

namespace platform::ar {

VideoFrameSource::VideoFrameSource(std::string path, double horizontalFovDegrees)
    : path_(std::move(path)), fov_(horizontalFovDegrees) {}

bool VideoFrameSource::Open() {
    // A printf pattern is an image sequence; anything else must be an existing file. Checking first
    // spares a probe of every capture back end (some of which are cameras) for a missing file.
    const bool sequence = path_.find('%') != std::string::npos;
    // Passing an error code makes the file check return false on a file system error instead of
    // throwing.
    std::error_code ec;
    if (!sequence && !std::filesystem::is_regular_file(path_, ec)) {
        engine::Log::Error("AR camera: cannot open video '" + path_ + "': no such file");
        return false;
    }
    try {
        if (!capture_.open(path_, sequence ? cv::CAP_IMAGES : cv::CAP_ANY)) {
            engine::Log::Error("AR camera: cannot open video '" + path_ + "'");
            return false;
        }
    } catch (const cv::Exception& e) {
        engine::Log::Error("AR camera: cannot open video '" + path_ + "': " + e.what());
        return false;
    }
    // The reported size lets Intrinsics answer before the first frame; Read replaces it with the
    // real one.
    size_ = {static_cast<int>(capture_.get(cv::CAP_PROP_FRAME_WIDTH)),
             static_cast<int>(capture_.get(cv::CAP_PROP_FRAME_HEIGHT))};
    return true;
}

void VideoFrameSource::Close() {
    capture_.release();
}

bool VideoFrameSource::Read(cv::Mat& frame) {
    if (!capture_.isOpened()) return false;
    // Decoding into a local leaves the caller's frame untouched when the read fails.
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
        // Shares the pixels rather than copying them; no conversion happens here.
        frame = raw;
    }
    size_ = frame.size();
    return true;
}

CameraIntrinsics VideoFrameSource::Intrinsics() const {
    return CameraIntrinsics::FromFieldOfView(size_, fov_);
}

}  // namespace platform::ar
