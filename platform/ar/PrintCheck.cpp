#include "platform/ar/PrintCheck.h"

#include <algorithm>
#include <cmath>
#include <opencv2/imgproc.hpp>

#include "platform/ar/SheetBend.h"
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
    // The strongest strokes set the scale: a soft or dim frame has weaker strokes all over. The
    // value the strongest fiftieth of the valid pixels reach, read off a histogram.
    const int count = std::max(1, cv::countNonZero(valid));
    const int rank = std::min(static_cast<int>(hat.total()) - 1, count / 50);
    int histogram[256] = {};
    for (int y = 0; y < hat.rows; ++y) {
        const uchar* row = hat.ptr<uchar>(y);
        for (int x = 0; x < hat.cols; ++x) ++histogram[row[x]];
    }
    int strong = 0, above = 0;
    for (int v = 255; v >= 0; --v) {
        above += histogram[v];
        if (above > rank) {
            strong = v;
            break;
        }
    }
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
                                       const cv::Matx33d& homography, int side, const cv::Mat& smear,
                                       const cv::Mat& bend) {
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
    const cv::Mat everywhere(frameGrey.size(), CV_8U, cv::Scalar(255));
    if (bend.empty()) {
        cv::warpPerspective(frameGrey, warped, cv::Mat(toFrame), size, cv::INTER_AREA | cv::WARP_INVERSE_MAP,
                            cv::BORDER_REPLICATE);
        cv::warpPerspective(everywhere, valid, cv::Mat(toFrame), size,
                            cv::INTER_NEAREST | cv::WARP_INVERSE_MAP, cv::BORDER_CONSTANT, cv::Scalar(0));
    } else {
        // A bent sheet: each of its points is looked up where the plane and the bend put it.
        const cv::Matx33d toSheet = TargetGeometry::ImageToSheet(size);
        cv::Mat mapX(size, CV_32F), mapY(size, CV_32F);
        for (int y = 0; y < size.height; ++y) {
            auto* mx = mapX.ptr<float>(y);
            auto* my = mapY.ptr<float>(y);
            for (int x = 0; x < size.width; ++x) {
                const cv::Point2f u =
                    TargetGeometry::Apply(toSheet, {static_cast<float>(x), static_cast<float>(y)});
                const cv::Point2f p = TargetGeometry::Apply(homography, u) + SheetBend::Shift(bend, u);
                mx[x] = p.x;
                my[x] = p.y;
            }
        }
        cv::remap(frameGrey, warped, mapX, mapY, cv::INTER_LINEAR, cv::BORDER_REPLICATE);
        cv::remap(everywhere, valid, mapX, mapY, cv::INTER_NEAREST, cv::BORDER_CONSTANT, cv::Scalar(0));
    }
    cv::erode(valid, valid, cv::Mat(), {-1, -1}, 4);
    // A smear has a direction in the frame, not on the sheet: the reference is smeared where the
    // frame is, then comes back to the sheet the way the frame does.
    if (!smear.empty()) {
        const Quad quad = TargetGeometry::ProjectCorners(homography);
        const cv::Rect bounds = cv::boundingRect(std::vector<cv::Point2f>(quad.begin(), quad.end()));
        const int pad = smear.cols;
        const cv::Rect roi =
            cv::Rect(bounds.x - pad, bounds.y - pad, bounds.width + 2 * pad, bounds.height + 2 * pad) &
            cv::Rect(0, 0, frameGrey.cols, frameGrey.rows);
        if (roi.width > 0 && roi.height > 0) {
            const cv::Matx33d shift(1, 0, -roi.x, 0, 1, -roi.y, 0, 0, 1);
            double onScreen = 0;
            for (int i = 0; i < 4; ++i) onScreen = std::max(onScreen, cv::norm(quad[(i + 1) % 4] - quad[i]));
            const cv::Mat& fine = model.Picture(onScreen);
            cv::Mat inFrame;
            cv::warpPerspective(fine, inFrame,
                                cv::Mat(shift * homography * TargetGeometry::ImageToSheet(fine.size())),
                                roi.size(), cv::INTER_LINEAR, cv::BORDER_REPLICATE);
            cv::filter2D(inFrame, inFrame, -1, smear, {-1, -1}, 0, cv::BORDER_REPLICATE);
            cv::warpPerspective(inFrame, reference, cv::Mat(shift * toFrame), size,
                                cv::INTER_AREA | cv::WARP_INVERSE_MAP, cv::BORDER_REPLICATE);
        }
    }
    // The frame is softer than the reference (defocus, motion, the warp): the reference is softened
    // as much, judged on the print that colouring leaves alone, so that strokes compare in width.
    const cv::Mat stable = (mask != 0) & valid;
    if (cv::countNonZero(stable) > 0.05 * size.area()) {
        const double frameSharpness = Sharpness(warped, stable);
        double best = 1e9;
        cv::Mat chosen;
        for (double sigma : {0.0, 0.8, 1.4, 2.0, 2.8, 3.6}) {
            // Unsoftened only when smeared already.
            if (sigma == 0 && smear.empty()) continue;
            cv::Mat soft;
            if (sigma > 0)
                cv::GaussianBlur(reference, soft, {0, 0}, sigma);
            else
                soft = reference;
            const double d = std::abs(Sharpness(soft, stable) - frameSharpness);
            // Sharpness falls as sigma grows: once the gap widens, it only widens further.
            if (d >= best) break;
            best = d;
            chosen = soft;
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
