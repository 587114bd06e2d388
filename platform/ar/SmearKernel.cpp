/*
 * Builds the smear kernel by walking a line through the centre of an odd square in small steps,
 * sharing each step's weight among the four nearest cells, and then scaling the sum to one.
 */
#include "platform/ar/SmearKernel.h"

#include <cmath>

namespace platform::ar {

namespace {
constexpr double kPi = 3.14159265358979323846;
}

cv::Mat SmearKernel(double length, double degrees) {
    // An odd side gives the kernel a middle cell, so filtering does not shift the picture: length
    // 4 gives side 5, length 5.5 gives 7.
    const int side = static_cast<int>(std::ceil(length)) | 1;
    cv::Mat kernel(side, side, CV_32F, cv::Scalar(0));
    const double a = degrees * kPi / 180;
    const cv::Point2d centre((side - 1) / 2.0, (side - 1) / 2.0);
    const int steps = 8 * side;
    for (int i = 0; i <= steps; ++i) {
        const double t = (static_cast<double>(i) / steps - 0.5) * length;
        const cv::Point2d p = centre + t * cv::Point2d(std::cos(a), std::sin(a));
        const int x = static_cast<int>(std::floor(p.x)), y = static_cast<int>(std::floor(p.y));
        const double fx = p.x - x, fy = p.y - y;
        auto put = [&](int px, int py, double weight) {
            if (px >= 0 && py >= 0 && px < side && py < side)
                kernel.at<float>(py, px) += static_cast<float>(weight);
        };
        put(x, y, (1 - fx) * (1 - fy));
        put(x + 1, y, fx * (1 - fy));
        put(x, y + 1, (1 - fx) * fy);
        put(x + 1, y + 1, fx * fy);
    }
    // Weights that fell outside the square were dropped, so the divisor is the sum really placed.
    kernel /= cv::sum(kernel)[0];
    return kernel;
}

}  // namespace platform::ar
