#include "platform/ar/PrintCheck.h"

#include <algorithm>
#include <cmath>
#include <opencv2/imgproc.hpp>
#include <vector>

#include "platform/ar/SheetBend.h"
#include "platform/ar/TargetGeometry.h"
#include "platform/ar/TargetReference.h"

namespace platform::ar {
namespace {

constexpr int kCells = 6;
// A stroke darker in grey than this share of it in its brightest channel is colour, not ink.
constexpr double kInkShare = 0.75;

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

// Where the frame's thin dark strokes are colour rather than ink. Ink darkens every channel alike,
// so a stroke of ink is as dark against its surroundings in its brightest channel as in grey; a
// crayon's stroke leaves a channel or two bright. Both are measured against the surroundings, which
// blur, dim light and low contrast scale alike, once the print's paper is neutral: a white balance
// off tints all of it. Strokes of a dark, dull colour look like ink and stay.
cv::Mat ColouredStrokes(const cv::Mat& colour, const cv::Mat& print, int width) {
    std::vector<cv::Mat> channels;
    cv::split(colour, channels);
    const int count = cv::countNonZero(print);
    if (count < 100) return {};
    double level[3] = {};
    for (int c = 0; c < 3; ++c) {
        // The channel's median over the print: mostly paper, and neutral like the ink.
        int histogram[256] = {};
        for (int y = 0; y < colour.rows; ++y) {
            const uchar* v = channels[static_cast<std::size_t>(c)].ptr<uchar>(y);
            const uchar* m = print.ptr<uchar>(y);
            for (int x = 0; x < colour.cols; ++x) histogram[v[x]] += m[x] != 0;
        }
        int below = 0, v = 0;
        while (v < 255 && (below += histogram[v]) < count / 2) ++v;
        level[c] = v;
    }
    if (std::min({level[0], level[1], level[2]}) < 8) return {};
    const double neutral = (level[0] + level[1] + level[2]) / 3;
    cv::Mat balanced[3];
    for (int c = 0; c < 3; ++c)
        channels[static_cast<std::size_t>(c)].convertTo(balanced[c], CV_32F, neutral / level[c]);
    const cv::Mat brightest = cv::max(cv::max(balanced[0], balanced[1]), balanced[2]);
    const cv::Mat grey = 0.114 * balanced[0] + 0.587 * balanced[1] + 0.299 * balanced[2];
    const cv::Mat element = cv::getStructuringElement(cv::MORPH_ELLIPSE, {width, width});
    cv::Mat greyHat, brightHat;
    cv::morphologyEx(grey, greyHat, cv::MORPH_BLACKHAT, element);
    cv::morphologyEx(brightest, brightHat, cv::MORPH_BLACKHAT, element);
    // A little smoothing keeps noise in the darkest channels from deciding single pixels.
    cv::blur(greyHat, greyHat, {3, 3});
    cv::blur(brightHat, brightHat, {3, 3});
    return brightHat < kInkShare * greyHat;
}

double Lift(double share, double chance) {
    return chance >= 1 ? 0 : (share - chance) / (1 - chance);
}

}  // namespace

PrintCheck::Result PrintCheck::Compare(const cv::Mat& frameGrey, const TargetModel& model,
                                       const cv::Matx33d& homography, int side, const cv::Mat& smear,
                                       const cv::Mat& bend, const cv::Mat& frameColour) {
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
    cv::Mat mapX, mapY;
    if (!bend.empty()) {
        // A bent sheet: each of its points is looked up where the plane and the bend put it.
        const cv::Matx33d toSheet = TargetGeometry::ImageToSheet(size);
        mapX.create(size, CV_32F);
        mapY.create(size, CV_32F);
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
    }
    auto onSheet = [&](const cv::Mat& from, cv::Mat& to, bool nearest, int border) {
        if (mapX.empty()) {
            cv::warpPerspective(from, to, cv::Mat(toFrame), size,
                                (nearest ? cv::INTER_NEAREST : cv::INTER_AREA) | cv::WARP_INVERSE_MAP, border,
                                cv::Scalar(0));
        } else {
            cv::remap(from, to, mapX, mapY, nearest ? cv::INTER_NEAREST : cv::INTER_LINEAR, border,
                      cv::Scalar(0));
        }
    };
    cv::Mat warped, valid;
    onSheet(frameGrey, warped, false, cv::BORDER_REPLICATE);
    onSheet(cv::Mat(frameGrey.size(), CV_8U, cv::Scalar(255)), valid, true, cv::BORDER_CONSTANT);
    cv::erode(valid, valid, cv::Mat(), {-1, -1}, 4);
    // Strokes of colour, where a child colours: a stroke of crayon is not a line of another drawing.
    cv::Mat coloured;
    if (!frameColour.empty() && frameColour.size() == frameGrey.size() && frameColour.depth() == CV_8U &&
        frameColour.channels() >= 3) {
        cv::Mat warpedColour;
        onSheet(frameColour, warpedColour, false, cv::BORDER_REPLICATE);
        coloured = ColouredStrokes(warpedColour, (mask != 0) & valid, 4);
        if (!coloured.empty()) coloured &= mask == 0;
    }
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
    // The frame's ink alone, its strokes of colour left out.
    cv::Mat inkThin, inkNear;
    if (!coloured.empty()) {
        inkThin = frameThin & ~coloured;
        cv::dilate(frameLines & ~coloured, inkNear, near);
    }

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
            auto recallNear = [&](const cv::Mat& lines) {
                if (refCount == 0) return 1.0;
                cv::bitwise_and(refLines(cell), lines(cell), both);
                return Lift(cv::countNonZero(both) / static_cast<double>(refCount),
                            cv::countNonZero(lines(cell)) / area);
            };
            const double recall = recallNear(frameNear);
            const bool colourable = cv::countNonZero(mask(cell) == 0) > 0.5 * area;
            // Where a child colours, strokes may hide outlines but never draw new thin ones.
            auto drawsNewLines = [&](const cv::Mat& thin) {
                const int thinCount = cv::countNonZero(thin(cell));
                if (thinCount <= 0.02 * area) return false;
                cv::bitwise_and(thin(cell), refNear(cell), both);
                return Lift(cv::countNonZero(both) / static_cast<double>(thinCount), refChance) < 0.3;
            };
            // A hand, a shadow or the frame's edge hides print but draws no thin lines of its own.
            bool contradicts = drawsNewLines(frameThin);
            // New lines all of colour, where the ink shows this page's outlines, are a child's
            // colouring: another drawing would leave the outlines missing or draw its own in ink.
            if (contradicts && !inkThin.empty())
                contradicts = drawsNewLines(inkThin) || recallNear(inkNear) < 0.5;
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
