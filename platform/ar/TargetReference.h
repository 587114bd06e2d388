#pragma once

#include <opencv2/core.hpp>
#include <string>
#include <vector>

namespace platform::ar {

// What the tracker knows of one printed target: its name and printed size, a grey reference picture
// with its print mask, and reference features (at a few scales) in sheet coordinates.
struct TargetReference {
    // Print mask values.
    static constexpr unsigned char kDistinct = 255;  // print of this target alone
    static constexpr unsigned char kShared = 128;    // print that other targets share
    // 0: changes in use (the part a child colours)

    std::string name;
    cv::Size2f printedSize;           // scene units
    cv::Mat image;                    // 8-bit grey
    cv::Mat mask;                     // 8-bit, same size as image
    std::vector<cv::Point2f> points;  // sheet coordinates, one per descriptor row
    cv::Mat descriptors;
};

}  // namespace platform::ar
