#include "platform/ar/SheetBend.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <opencv2/calib3d.hpp>

namespace platform::ar {
namespace {

// Terms up to the third order (a sheet's edge curls faster than a parabola), or the second.
constexpr int kCubic = 10, kQuadratic = 6;
// Two unknowns a term want several times as many points.
constexpr int kPointsPerTerm = 4;
// The field is trusted only where it is held on all sides: each cell of the sheet's outer ring (of
// a 3 x 3 grid) needs points of its own.
constexpr int kRingPoints = 2;
// Nor is it carried far past the points: they span this share of the sheet each way, more for
// the third order, which runs off faster beyond them.
constexpr float kCubicSpan = 0.9f, kQuadraticSpan = 0.7f;
// Corners the points place no better than this (their standard error, pixels) are guessed, not
// measured.
constexpr double kMaxCornerError = 0.75;
// A corner's move counts as shown when it is this many times what the points' noise alone could
// make of it.
constexpr double kShown = 4;
// A bend that moves a corner by less is not worth a second model; by more than this share of the
// sheet's size on screen it is no page's bow but a fit gone astray (the plane through a bowed,
// partly hidden page can itself be a few per cent off).
constexpr double kMinMove = 0.5;
constexpr double kMaxMoveShare = 0.08;

std::array<double, kCubic> Terms(cv::Point2f sheet) {
    const double a = 2.0 * sheet.x - 1, b = 2.0 * sheet.y - 1;
    return {1, a, b, a * a, a * b, b * b, a * a * a, a * a * b, a * b * b, b * b * b};
}

bool Finite(cv::Point2f p) {
    return std::isfinite(p.x) && std::isfinite(p.y);
}

}  // namespace

namespace {

// The field of the first `terms` terms on the points, or why there is none.
struct Attempt {
    bool covered = false;  // the points held the field on enough of the sheet's outer ring
    bool bent = false;
    cv::Mat field;
    std::vector<uchar> use;
    Quad corners{};
};

Attempt FitField(int terms, int ringMissing, float minSpan, const cv::Matx33d& plane,
                 const std::vector<cv::Point2f>& sheet, const std::vector<cv::Point2f>& left,
                 int planeAgreeing, double tolerance) {
    Attempt a;
    const std::size_t n = left.size();
    const int minPoints = kPointsPerTerm * terms;
    // Bows of a few pixels put the edge points that far off the plane, and no further.
    a.use.resize(n);
    for (std::size_t i = 0; i < n; ++i) a.use[i] = Finite(left[i]) && cv::norm(left[i]) < 3 * tolerance;

    cv::Mat design;  // the points used x terms
    std::vector<cv::Point2f> rest(n);
    int count = 0;
    auto fitOn = [&] {
        count = static_cast<int>(std::count(a.use.begin(), a.use.end(), 1));
        if (count < minPoints) return false;
        design.create(count, terms, CV_64F);
        cv::Mat target(count, 2, CV_64F);
        int row = 0;
        for (std::size_t i = 0; i < n; ++i) {
            if (!a.use[i]) continue;
            const auto t = Terms(sheet[i]);
            for (int k = 0; k < terms; ++k) design.at<double>(row, k) = t[static_cast<std::size_t>(k)];
            target.at<double>(row, 0) = left[i].x;
            target.at<double>(row, 1) = left[i].y;
            ++row;
        }
        if (!cv::solve(design, target, a.field, cv::DECOMP_QR)) return false;
        for (std::size_t i = 0; i < n; ++i) rest[i] = left[i] - SheetBend::Shift(a.field, sheet[i]);
        return true;
    };
    for (int round = 0; round < 3; ++round) {
        if (!fitOn()) return a;
        for (std::size_t i = 0; i < n; ++i) a.use[i] = Finite(rest[i]) && cv::norm(rest[i]) < tolerance;
    }
    if (!fitOn()) return a;

    int ring[9] = {};
    double squares = 0;
    cv::Point2f low(1, 1), high(0, 0);
    for (std::size_t i = 0; i < n; ++i) {
        if (!a.use[i]) continue;
        squares += rest[i].dot(rest[i]);
        low = {std::min(low.x, sheet[i].x), std::min(low.y, sheet[i].y)};
        high = {std::max(high.x, sheet[i].x), std::max(high.y, sheet[i].y)};
        const int cx = std::clamp(static_cast<int>(sheet[i].x * 3), 0, 2);
        const int cy = std::clamp(static_cast<int>(sheet[i].y * 3), 0, 2);
        ++ring[cy * 3 + cx];
    }
    int missing = 0;
    for (int c = 0; c < 9; ++c) missing += c != 4 && ring[c] < kRingPoints;
    if (missing > ringMissing || high.x - low.x < minSpan || high.y - low.y < minSpan) return a;
    a.covered = true;
    if (count < planeAgreeing) return a;

    // How far the field can put a corner by the points' noise alone: its standard error there.
    const double sigma = std::sqrt(squares / (2.0 * (count - terms)));
    cv::Mat spread;
    if (cv::invert(design.t() * design, spread, cv::DECOMP_CHOLESKY) == 0) return a;
    const Quad flat = TargetGeometry::ProjectCorners(plane);
    a.corners = flat;
    double move = 0, side = 0;
    bool shown = false;
    const Quad unit{cv::Point2f(0, 0), cv::Point2f(1, 0), cv::Point2f(1, 1), cv::Point2f(0, 1)};
    for (std::size_t c = 0; c < 4; ++c) {
        const cv::Point2f d = SheetBend::Shift(a.field, unit[c]);
        auto t = Terms(unit[c]);
        const cv::Mat phi(terms, 1, CV_64F, t.data());
        const double error = sigma * std::sqrt(cv::Mat(phi.t() * spread * phi).at<double>(0));
        if (error > kMaxCornerError) return a;
        shown = shown || cv::norm(d) > kShown * error;
        a.corners[c] += d;
        move = std::max(move, cv::norm(d));
        side = std::max(side, cv::norm(flat[(c + 1) % 4] - flat[c]));
    }
    a.bent = shown && move >= kMinMove && move <= kMaxMoveShare * side;
    return a;
}

}  // namespace

SheetFit SheetBend::Refine(const cv::Matx33d& plane, const std::vector<cv::Point2f>& sheet,
                           const std::vector<cv::Point2f>& frame, const std::vector<uchar>& inliers,
                           double tolerance) {
    SheetFit fit{plane, TargetGeometry::ProjectCorners(plane), inliers, false};
    const std::size_t n = std::min(sheet.size(), frame.size());
    if (n < static_cast<std::size_t>(kPointsPerTerm * kQuadratic) || inliers.size() < n) return fit;
    std::vector<cv::Point2f> left(n);
    for (std::size_t i = 0; i < n; ++i) left[i] = frame[i] - TargetGeometry::Apply(plane, sheet[i]);
    const int planeAgreeing = static_cast<int>(std::count_if(
        inliers.begin(), inliers.begin() + static_cast<std::ptrdiff_t>(n), [](uchar v) { return v != 0; }));
    // The third order where the points hold all of the sheet's rim; where one side of it is
    // hidden, the second, which a side's worth of sheet does not send astray.
    Attempt a = FitField(kCubic, 0, kCubicSpan, plane, sheet, left, planeAgreeing, tolerance);
    if (!a.covered) a = FitField(kQuadratic, 3, kQuadraticSpan, plane, sheet, left, planeAgreeing, tolerance);
    if (!a.bent) return fit;
    fit.corners = a.corners;
    fit.agree = std::move(a.use);
    fit.bent = true;
    fit.field = std::move(a.field);
    return fit;
}

// `field` holds the terms' weights, a column per axis.
cv::Point2f SheetBend::Shift(const cv::Mat& field, cv::Point2f sheet) {
    if (field.empty()) return {0, 0};
    const auto t = Terms(sheet);
    cv::Point2d d(0, 0);
    for (int k = 0; k < field.rows; ++k) {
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
