/*
 * Serves still images as if they were camera frames. Open builds the list of paths, and each Read
 * moves through it until one image decodes. The first decoded image fixes the frame size, which
 * later images are resized to and Intrinsics relies on.
 */
#include "platform/ar/ImageFolderFrameSource.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "platform/ar/ImageFile.h"
#include "platform/engine/Log.h"

namespace platform::ar {
namespace {

namespace fs = std::filesystem;

bool IsImage(const fs::path& p) {
    std::string ext = p.extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
    return ext == ".png" || ext == ".jpg" || ext == ".jpeg" || ext == ".bmp";
}

}  // namespace

ImageFolderFrameSource::ImageFolderFrameSource(std::string path, double horizontalFovDegrees)
    : path_(std::move(path)), fov_(horizontalFovDegrees) {}

bool ImageFolderFrameSource::Open() {
    files_.clear();
    next_ = 0;
    skipped_ = 0;
    std::error_code ec;
    if (fs::is_directory(path_, ec)) {
        for (const auto& entry : fs::directory_iterator(path_, ec)) {
            if (entry.is_regular_file() && IsImage(entry.path())) files_.push_back(entry.path().string());
        }
        // Directory iteration has no defined order, so sorting makes runs repeatable. The
        // comparison is by character: "10.png" comes before "2.png".
        std::sort(files_.begin(), files_.end());
    } else if (fs::is_regular_file(path_, ec)) {
        // A single file is taken whatever its extension; its header decides in Read.
        files_.push_back(path_);
    }
    if (files_.empty()) {
        engine::Log::Error("AR camera: no images at '" + path_ + "'");
        return false;
    }
    open_ = true;
    return true;
}

void ImageFolderFrameSource::Close() {
    open_ = false;
}

bool ImageFolderFrameSource::Read(cv::Mat& frame) {
    while (open_ && next_ < files_.size()) {
        std::string error;
        // The index advances before the result is known, so a bad file is never retried and the
        // warning below uses next_ - 1.
        cv::Mat img = ImageFile::Read(files_[next_++], cv::IMREAD_COLOR, kMaxPixels, error);
        if (img.empty()) {
            ++skipped_;
            engine::Log::Warning("AR camera: cannot read image '" + files_[next_ - 1] + "': " + error);
            continue;
        }
        if (size_.area() == 0) size_ = img.size();
        if (img.size() != size_) cv::resize(img, img, size_, 0, 0, cv::INTER_AREA);
        // Shares the pixels without copying. Each pass decodes into a new image, so a later Read
        // does not overwrite a frame already handed out.
        frame = img;
        return true;
    }
    return false;
}

CameraIntrinsics ImageFolderFrameSource::Intrinsics() const {
    return CameraIntrinsics::FromFieldOfView(size_, fov_);
}

}  // namespace platform::ar
