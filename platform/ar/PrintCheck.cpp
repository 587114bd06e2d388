#include "platform/ar/PrintCheck.h"

#include <algorithm>
#include <cmath>
#include <opencv2/imgproc.hpp>

#include "platform/ar/TargetGeometry.h"
#include "platform/ar/TargetReference.h"

namespace platform::ar {
namespace {

constexpr int kCells = 6;

// Thin dark strokes: how much darker than its surroundings each pixel is, kept where that stands
// out against the picture's own strokes.
cv::Mat Lines(const cv::Mat& grey, const cv::Mat& valid, int width = 7) {
    cv::Mat hat;
    cv::morphologyEx(grey, hat, cv::MORPH_BLACKHAT,
                     cv::getStructuringElement(cv::MORPH_ELLIPSE, {width, width}));
    hat.setTo(0, valid == 0);
    // The strongest strokes set the scale: a soft or dim frame has weaker strokes all over.
    cv::Mat sorted = hat.reshape(1, 1).clone();
    cv::sort(sorted, sorted, cv::SORT_EVERY_ROW | cv::SORT_DESCENDING);
    const int count = std::max(1, cv::countNonZero(valid));
    const double strong = sorted.at<uchar>(0, std::min(sorted.cols - 1, count / 50));
    return hat > std::max(8.0, 0.35 * strong);
}

// Edge energy for the contrast: falls as a picture softens.
double Sharpness(const cv::Mat& grey, const cv::Mat& where) {
    cv::Mat lap;
    cv::Laplacian(grey, lap, CV_32F);
    cv::Scalar mean, sd;
    cv::meanStdDev(grey, mean, sd, where);
    return cv::mean(cv::abs(lap), where)[0] / (sd[0] + 1);
}

double Lift(double share, double chance) {
    return chance >= 1 ? 0 : (share - chance) / (1 - chance);
}

}  // namespace

PrintCheck::Result PrintCheck::Compare(const cv::Mat& frameGrey, const TargetModel& model,
                                       const cv::Matx33d& homography, int side) {
    Result result;
    const cv::Mat& picture = model.Picture(side);
    const double s = static_cast<double>(side) / std::max(picture.cols, picture.rows);
    const cv::Size size(std::max(kCells, static_cast<int>(std::lround(picture.cols * s))),
                        std::max(kCells, static_cast<int>(std::lround(picture.rows * s))));
    cv::Mat reference, mask;
    cv::resize(picture, reference, size, 0, 0, cv::INTER_AREA);
    cv::resize(model.Mask(side), mask, size, 0, 0, cv::INTER_NEAREST);

    // The frame in sheet coordinates; what lies outside the frame is marked invalid.
    const cv::Matx33d toFrame = homography * TargetGeometry::ImageToSheet(size);
    cv::Mat warped, valid;
    cv::warpPerspective(frameGrey, warped, cv::Mat(toFrame), size, cv::INTER_AREA | cv::WARP_INVERSE_MAP,
                        cv::BORDER_REPLICATE);
    cv::warpPerspective(cv::Mat(frameGrey.size(), CV_8U, cv::Scalar(255)), valid, cv::Mat(toFrame), size,
                        cv::INTER_NEAREST | cv::WARP_INVERSE_MAP, cv::BORDER_CONSTANT, cv::Scalar(0));
    cv::erode(valid, valid, cv::Mat(), {-1, -1}, 4);
    // The frame is softer than the reference (defocus, motion, the warp): the reference is softened
    // as much, judged on the print that colouring leaves alone, so that strokes compare in width.
    const cv::Mat stable = (mask != 0) & valid;
    if (cv::countNonZero(stable) > 0.05 * size.area()) {
        const double frameSharpness = Sharpness(warped, stable);
        double best = 1e9;
        cv::Mat chosen;
        for (double sigma : {0.8, 1.4, 2.0, 2.8, 3.6}) {
            cv::Mat soft;
            cv::GaussianBlur(reference, soft, {0, 0}, sigma);
            const double d = std::abs(Sharpness(soft, stable) - frameSharpness);
            if (d < best) {
                best = d;
                chosen = soft;
            }
        }
        reference = chosen;
    } else {
        cv::GaussianBlur(reference, reference, {0, 0}, 0.8);
    }

    const cv::Mat all(size, CV_8U, cv::Scalar(255));
    const cv::Mat refLines = Lines(reference, all), frameLines = Lines(warped, valid);
    // Printed outlines are thin; crayon strokes over them are wider and do not count here.
    const cv::Mat frameThin = Lines(warped, valid, 4);
    cv::Mat refNear, frameNear;
    const cv::Mat near = cv::getStructuringElement(cv::MORPH_ELLIPSE, {3, 3});
    // Thin frame strokes are judged against the reference's strokes of either width.
    cv::dilate(refLines | Lines(reference, all, 4), refNear, near);
    cv::dilate(frameLines, frameNear, near);

    for (int cy = 0; cy < kCells; ++cy) {
        for (int cx = 0; cx < kCells; ++cx) {
            const cv::Rect cell(cx * size.width / kCells, cy * size.height / kCells, size.width / kCells,
                                size.height / kCells);
            const double area = cell.area();
            if (cv::countNonZero(valid(cell)) < 0.8 * area) continue;
            const int frameCount = cv::countNonZero(frameLines(cell));
            const int refCount = cv::countNonZero(refLines(cell));
            // A cell without strokes of its own is hidden or blank: no evidence either way.
            if (frameCount < 0.02 * area) continue;
            ++result.cells;
            // Shares of one picture's lines near the other's, above what lines anywhere would reach:
            // 0 is chance, 1 every line in place.
            cv::Mat both;
            cv::bitwise_and(frameLines(cell), refNear(cell), both);
            const double refChance = cv::countNonZero(refNear(cell)) / area;
            const double precision =
                Lift(cv::countNonZero(both) / static_cast<double>(frameCount), refChance);
            cv::bitwise_and(refLines(cell), frameNear(cell), both);
            const double frameChance = cv::countNonZero(frameNear(cell)) / area;
            const double recall =
                refCount > 0 ? Lift(cv::countNonZero(both) / static_cast<double>(refCount), frameChance)
                             : 1.0;
            const bool colourable = cv::countNonZero(mask(cell) == 0) > 0.5 * area;
            // Where a child colours, strokes may hide outlines but never draw new thin ones.
            const int thinCount = cv::countNonZero(frameThin(cell));
            cv::bitwise_and(frameThin(cell), refNear(cell), both);
            const double thinPrecision =
                thinCount > 0 ? Lift(cv::countNonZero(both) / static_cast<double>(thinCount), refChance)
                              : 1.0;
            // A hand, a shadow or the frame's edge hides print but draws no thin lines of its own.
            const bool contradicts = thinCount > 0.02 * area && thinPrecision < 0.3;
            result.colourableCells += colourable;
            if (contradicts) {
                ++result.contradicting;
                result.colourableContradicting += colourable;
            } else if (recall >= 0.5 && (colourable || precision >= 0.5)) {
                ++result.agreeing;
            }
        }
    }
    return result;
}

bool PrintCheck::Agrees(const Result& result) {
    // Where blur or smear leaves little agreeing, a few contradicting cells are what a look-alike
    // page shows: then one is the most allowed.
    if (2 * result.agreeing < result.cells && result.contradicting > 1) return false;
    return result.contradicting <= std::max(1, result.cells / 10);
}

bool PrintCheck::Agrees(const cv::Mat& frameGrey, const TargetModel& model, const cv::Matx33d& homography) {
    return Agrees(Compare(frameGrey, model, homography));
}

}  // namespace platform::ar
