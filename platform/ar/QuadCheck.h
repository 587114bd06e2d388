#pragma once

#include <opencv2/core.hpp>

#include "platform/ar/CameraIntrinsics.h"
#include "platform/ar/TargetGeometry.h"
#include "platform/ar/TrackerOptions.h"

namespace platform::ar {

// Whether a sheet's quadrilateral in the frame can be a real view of the printed sheet.
class QuadCheck {
  public:
    // Convex, seen from the printed side (not mirrored), of plausible area, with no side or corner
    // collapsed.
    static bool IsPlausible(const Quad& quad, cv::Size frame, const TrackerOptions& options);
    // Largest distance between the quad's corners and those of the best rigid pose of a sheet of
    // `printedSize`, as a share of the quad's diagonal; a large value means no real sheet of that
    // shape looks like this through this camera. Negative when no pose exists.
    static double PoseError(const Quad& quad, cv::Size2f printedSize, const CameraIntrinsics& camera);
    static double Area(const Quad& quad);
};

}  // namespace platform::ar
