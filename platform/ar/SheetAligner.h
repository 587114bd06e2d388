#pragma once

#include <opencv2/core.hpp>
#include <optional>
#include <vector>

#include "platform/ar/TargetGeometry.h"
#include "platform/ar/TargetModel.h"
#include "platform/ar/TrackerOptions.h"

namespace platform::ar {

// Correspondences of a sheet with a frame after aligning the reference picture to it.
struct Alignment {
    cv::Matx33d homography;                // sheet coordinates to frame pixels: the plane through the points
    Quad corners{};                        // where the sheet's corners are, a bend allowed for
    cv::Mat bend;                          // the bend on top of the plane (SheetBend); empty: flat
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
    // `softening`: a kernel the warped reference is filtered with first, so that it compares with a
    // blurred or smeared frame (see Softening); empty for none.
    static std::optional<Alignment> Align(const cv::Mat& frameGrey, const TargetModel& model,
                                          const cv::Matx33d& homography, const TrackerOptions& options,
                                          const cv::Mat& softening = cv::Mat());
    // Brings a rough fit (a sheet's outline, say) close enough for Align: the reference and the
    // frame are correlated directly (ECC) at a coarse scale, then a finer one, where blur matters
    // little and the fit may start a tenth of the sheet off. None when that does not converge.
    static std::optional<cv::Matx33d> Approach(const cv::Mat& frameGrey, const TargetModel& model,
                                               const cv::Matx33d& homography);
    // The defocus or straight motion smear that, applied to the reference warped by `homography`,
    // makes it most like the frame; empty when none helps (a sharp frame, or no sheet there).
    static cv::Mat Softening(const cv::Mat& frameGrey, const TargetModel& model,
                             const cv::Matx33d& homography);
};

}  // namespace platform::ar
