#pragma once

#include <memory>
#include <opencv2/core.hpp>
#include <string>
#include <vector>

#include "platform/ar/Dataset.h"
#include "platform/ar/TargetReference.h"

namespace platform::ar {

// A target of an active dataset as the tracker uses it: its reference data and picture pyramid.
class TargetModel {
  public:
    TargetModel(std::shared_ptr<const Dataset> dataset, std::size_t index);

    const TargetReference& Reference() const { return dataset_->Targets()[index_]; }
    const std::string& Name() const { return Reference().name; }
    const Dataset& Owner() const { return *dataset_; }

    // The pyramid level of the reference picture (and its mask) whose longer side is at least
    // `longSide`, or the largest.
    const cv::Mat& Picture(double longSide) const { return pictures_[LevelFor(longSide)]; }
    const cv::Mat& Mask(double longSide) const { return masks_[LevelFor(longSide)]; }
    // The print mask value at sheet coordinates.
    unsigned char MaskAt(cv::Point2f sheet) const;

  private:
    std::size_t LevelFor(double longSide) const;

    std::shared_ptr<const Dataset> dataset_;
    std::size_t index_;
    std::vector<cv::Mat> pictures_;
    std::vector<cv::Mat> masks_;
};

}  // namespace platform::ar
