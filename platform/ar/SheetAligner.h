#pragma once

#include <opencv2/core.hpp>
#include <optional>
#include <vector>

#include "platform/ar/TargetModel.h"
#include "platform/ar/TrackerOptions.h"

namespace platform::ar {

// Correspondences of a sheet with a frame after aligning the reference picture to it.
struct Alignment {
    cv::Matx33d homography;                // sheet coordinates to frame pixels
    std::vector<cv::Point2f> framePoints;  // points that agree with the fit
    std::vector<cv::Point2f> sheetPoints;  // the same points in sheet coordinates
    int distinctPoints = 0;                // of those, on print of this target alone
};

// Refines a rough sheet-to-frame homography to sub-pixel accuracy: the reference picture is warped
// into the frame by the rough fit, corners of the warped print are followed into the frame by
// optical flow (checked forward and backward, and by patch difference), and the fit is redone on
// the points that agree. The patch check is also the evidence that the frame shows this very sheet.
class SheetAligner {
  public:
    static std::optional<Alignment> Align(const cv::Mat& frameGrey, const TargetModel& model,
                                          const cv::Matx33d& homography, const TrackerOptions& options);
};

}  // namespace platform::ar
