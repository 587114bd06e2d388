#pragma once

#include <cstdint>
#include <opencv2/core.hpp>
#include <optional>
#include <span>
#include <string>

namespace platform::ar {

// Image files read with their size checked from the header first, so that a small file that
// claims a huge picture is refused before anything is allocated for it. PNG, JPEG and BMP.
class ImageFile {
  public:
    // The picture size the header claims; none for another format or a damaged header.
    static std::optional<cv::Size> HeaderSize(std::span<const unsigned char> bytes);

    // Decodes (cv::imread flags) when the header's size is at most `maxPixels`; otherwise an
    // empty image, with the reason in `error`.
    static cv::Mat Read(const std::string& path, int flags, std::int64_t maxPixels, std::string& error);
    static cv::Mat Decode(std::span<const unsigned char> bytes, int flags, std::int64_t maxPixels,
                          std::string& error);
};

}  // namespace platform::ar
