#pragma once

#include <opencv2/core.hpp>

namespace platform::ar {

// A straight smear of `length` pixels along `degrees` (0 = along x), as a square CV_32F kernel
// summing to one: what a camera moving during the exposure does to a frame.
cv::Mat SmearKernel(double length, double degrees);

}  // namespace platform::ar
