#pragma once

#include <opencv2/core.hpp>
#include <vector>

#include "platform/ar/TargetGeometry.h"

namespace platform::ar {

// Finds quadrilateral outlines in a picture: a bright sheet against what lies around it, or a dark
// printed frame on the sheet. Works on a coarse copy, where blur and motion smear hardly change an
// outline, then fits each side to the outline's own points for sub-pixel corners. A second source of
// candidates for detection when too few features survive (steep tilt, strong blur); what an
// outline is, is left to verification.
class OutlineFinder {
  public:
    // Convex quadrilaterals in `grey`'s pixels, corners in image order (positive QuadCheck area), those
    // whose sides run most along edges first, at most `maxQuads`, of `minAreaFraction` of the
    // picture's area at least.
    static std::vector<Quad> Find(const cv::Mat& grey, double minAreaFraction, std::size_t maxQuads);
};

}  // namespace platform::ar
