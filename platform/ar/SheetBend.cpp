#include "platform/ar/SheetBend.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <opencv2/calib3d.hpp>

namespace platform::ar {
namespace {

// Up to the third order: a sheet's edge curls faster than a parabola.
constexpr int kTerms = 10;
// Twenty unknowns want several times as many points.
constexpr int kMinPoints = 40;
// The field is trusted only where it is held on all sides: each cell of the sheet's outer ring (of
// a 3 x 3 grid) needs points of its own.
constexpr int kRingPoints = 2;
// A corner's move counts as shown when it is this many times what the points' noise alone could
// make of it.
constexpr double kShown = 4;
// A bend that moves a corner by less is not worth a second model; by more than this share of the
// sheet's size on screen it is no page's bow but a fit gone astray.
constexpr double kMinMove = 0.5;
constexpr double kMaxMoveShare = 0.05;

std::array<double, kTerms> Terms(cv::Point2f sheet) {
    const double a = 2.0 * sheet.x - 1, b = 2.0 * sheet.y - 1;
    return {1, a, b, a * a, a * b, b * b, a * a * a, a * a * b, a * b * b, b * b * b};
}

bool Finite(cv::Point2f p) {
    return std::isfinite(p.x) && std::isfinite(p.y);
}

}  // namespace

SheetFit SheetBend::Refine(const cv::Matx33d& plane, const std::vector<cv::Point2f>& sheet,
                           const std::vector<cv::Point2f>& frame, const std::vector<uchar>& inliers,
                           double tolerance) {
    SheetFit fit{plane, TargetGeometry::ProjectCorners(plane), inliers, false};
    const std::size_t n = std::min(sheet.size(), frame.size());
    if (n < static_cast<std::size_t>(kMinPoints) || inliers.size() < n) return fit;

    std::vector<cv::Point2f> left(n);
    for (std::size_t i = 0; i < n; ++i) left[i] = frame[i] - TargetGeometry::Apply(plane, sheet[i]);
    // Bows of a few pixels put the edge points that far off the plane, and no further.
    std::vector<uchar> use(n);
    for (std::size_t i = 0; i < n; ++i) use[i] = Finite(left[i]) && cv::norm(left[i]) < 3 * tolerance;

    cv::Mat field, design;  // kTerms x 2; the points used x kTerms
    std::vector<cv::Point2f> rest(n);
    int count = 0;
    auto fitOn = [&] {
        count = static_cast<int>(std::count(use.begin(), use.end(), 1));
        if (count < kMinPoints) return false;
        design.create(count, kTerms, CV_64F);
        cv::Mat target(count, 2, CV_64F);
        int row = 0;
        for (std::size_t i = 0; i < n; ++i) {
            if (!use[i]) continue;
            const auto t = Terms(sheet[i]);
            for (int k = 0; k < kTerms; ++k) design.at<double>(row, k) = t[static_cast<std::size_t>(k)];
            target.at<double>(row, 0) = left[i].x;
            target.at<double>(row, 1) = left[i].y;
            ++row;
        }
        if (!cv::solve(design, target, field, cv::DECOMP_QR)) return false;
        for (std::size_t i = 0; i < n; ++i) rest[i] = left[i] - SheetBend::Shift(field, sheet[i]);
        return true;
    };
    for (int round = 0; round < 3; ++round) {
        if (!fitOn()) return fit;
        for (std::size_t i = 0; i < n; ++i) use[i] = Finite(rest[i]) && cv::norm(rest[i]) < tolerance;
    }
    if (!fitOn()) return fit;

    int planeAgreeing = 0;
    int ring[9] = {};
    double squares = 0;
    for (std::size_t i = 0; i < n; ++i) {
        planeAgreeing += inliers[i] != 0;
        if (!use[i]) continue;
        squares += rest[i].dot(rest[i]);
        const int cx = std::clamp(static_cast<int>(sheet[i].x * 3), 0, 2);
        const int cy = std::clamp(static_cast<int>(sheet[i].y * 3), 0, 2);
        ++ring[cy * 3 + cx];
    }
    for (int c = 0; c < 9; ++c) {
        if (c != 4 && ring[c] < kRingPoints) return fit;
    }
    if (count < planeAgreeing) return fit;

    // How far the field can put a corner by the points' noise alone: its standard error there.
    const double sigma = std::sqrt(squares / (2.0 * (count - kTerms)));
    cv::Mat spread;
    if (cv::invert(design.t() * design, spread, cv::DECOMP_CHOLESKY) == 0) return fit;
    Quad corners = fit.corners;
    double move = 0, side = 0;
    bool shown = false;
    const Quad unit{cv::Point2f(0, 0), cv::Point2f(1, 0), cv::Point2f(1, 1), cv::Point2f(0, 1)};
    for (std::size_t c = 0; c < 4; ++c) {
        const cv::Point2f d = SheetBend::Shift(field, unit[c]);
        const auto t = Terms(unit[c]);
        const cv::Mat phi(kTerms, 1, CV_64F, const_cast<double*>(t.data()));
        const double error = sigma * std::sqrt(cv::Mat(phi.t() * spread * phi).at<double>(0));
        shown = shown || cv::norm(d) > kShown * error;
        corners[c] += d;
        move = std::max(move, cv::norm(d));
        side = std::max(side, cv::norm(fit.corners[(c + 1) % 4] - fit.corners[c]));
    }
    if (!shown || move < kMinMove || move > kMaxMoveShare * side) return fit;
    fit.corners = corners;
    fit.agree = use;
    fit.bent = true;
    fit.field = field;
    return fit;
}

// `field` holds the terms' weights, a column per axis.
cv::Point2f SheetBend::Shift(const cv::Mat& field, cv::Point2f sheet) {
    if (field.empty()) return {0, 0};
    const auto t = Terms(sheet);
    cv::Point2d d(0, 0);
    for (int k = 0; k < kTerms; ++k) {
        d.x += t[static_cast<std::size_t>(k)] * field.at<double>(k, 0);
        d.y += t[static_cast<std::size_t>(k)] * field.at<double>(k, 1);
    }
    return cv::Point2f(d);
}

std::optional<SheetFit> SheetBend::Fit(const std::vector<cv::Point2f>& sheet,
                                       const std::vector<cv::Point2f>& frame, double tolerance,
                                       int iterations, int minPoints) {
    if (sheet.size() < 4 || sheet.size() != frame.size()) return std::nullopt;
    std::vector<uchar> inlier;
    const cv::Mat h = cv::findHomography(sheet, frame, cv::RANSAC, tolerance, inlier, iterations, 0.995);
    if (h.empty()) return std::nullopt;
    SheetFit fit = Refine(cv::Matx33d(h), sheet, frame, inlier, tolerance);
    if (std::count(fit.agree.begin(), fit.agree.end(), 1) < minPoints) return std::nullopt;
    return fit;
}

}  // namespace platform::ar
