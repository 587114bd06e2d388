#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/ar/FrameSource.h"

namespace platform::ar {

// The images of a folder in name order (.png, .jpg, .jpeg, .bmp), or a single image file, one per
// frame. Images of another size than the first are resized to it. An image that does not decode,
// or whose header claims more than kMaxPixels, is skipped with a warning naming it and why.
class ImageFolderFrameSource : public FrameSource {
  public:
    static constexpr std::int64_t kMaxPixels = std::int64_t{1} << 25;

    explicit ImageFolderFrameSource(std::string path, double horizontalFovDegrees = 60);

    bool Open() override;
    void Close() override;
    bool IsOpen() const override { return open_; }
    bool Read(cv::Mat& frame) override;
    CameraIntrinsics Intrinsics() const override;
    std::string Describe() const override { return "images " + path_; }

    const std::vector<std::string>& Files() const { return files_; }
    // Images skipped so far.
    std::size_t Skipped() const { return skipped_; }

  private:
    std::string path_;
    double fov_;
    std::vector<std::string> files_;
    std::size_t next_ = 0;
    std::size_t skipped_ = 0;
    cv::Size size_;
    bool open_ = false;
};

}  // namespace platform::ar
