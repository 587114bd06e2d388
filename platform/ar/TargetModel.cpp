/*
 * Builds matching picture and mask pyramids from a dataset's reference, halving until the longer
 * side is at most 96, and picks levels by wanted size. The shared dataset pointer keeps the
 * reference alive.
 */
#include "platform/ar/TargetModel.h"

#include <algorithm>
#include <opencv2/imgproc.hpp>

namespace platform::ar {

TargetModel::TargetModel(std::shared_ptr<const Dataset> dataset, std::size_t index)
    : dataset_(std::move(dataset)), index_(index) {
    const auto& ref = Reference();
    pictures_.push_back(ref.image);
    masks_.push_back(ref.mask);
    while (std::max(pictures_.back().cols, pictures_.back().rows) > 96) {
        cv::Mat down, mask;
        cv::pyrDown(pictures_.back(), down);
        // Nearest-neighbour sampling keeps mask values exact; blending would invent values between
        // the classes.
        cv::resize(masks_.back(), mask, down.size(), 0, 0, cv::INTER_NEAREST);
        pictures_.push_back(down);
        masks_.push_back(mask);
    }
}

// With longer sides 400, 200, 100 and 50, asking for 150 gives the 200 level.
std::size_t TargetModel::LevelFor(double longSide) const {
    std::size_t level = 0;
    while (level + 1 < pictures_.size() &&
           std::max(pictures_[level + 1].cols, pictures_[level + 1].rows) >= longSide) {
        ++level;
    }
    return level;
}

unsigned char TargetModel::MaskAt(cv::Point2f sheet) const {
    const cv::Mat& m = masks_.front();
    const int x = static_cast<int>(sheet.x * m.cols), y = static_cast<int>(sheet.y * m.rows);
    // Off the sheet counts as 0, including a coordinate of exactly 1.
    if (x < 0 || y < 0 || x >= m.cols || y >= m.rows) return 0;
    return m.at<unsigned char>(y, x);
}

}  // namespace platform::ar
