#include "platform/ar/SheetAligner.h"

#include <algorithm>
#include <cmath>
#include <opencv2/calib3d.hpp>
#include <opencv2/imgproc.hpp>
#include <opencv2/video/tracking.hpp>

#include "platform/ar/TargetGeometry.h"

namespace platform::ar {

std::optional<Alignment> SheetAligner::Align(const cv::Mat& frameGrey, const TargetModel& model,
                                             const cv::Matx33d& homography, const TrackerOptions& options) {
    const Quad quad = TargetGeometry::ProjectCorners(homography);
    cv::Rect2f bounds = cv::boundingRect(std::vector<cv::Point2f>(quad.begin(), quad.end()));
    constexpr int kPad = 12;
    const cv::Rect frameRect(0, 0, frameGrey.cols, frameGrey.rows);
    const cv::Rect roi =
        cv::Rect(static_cast<int>(std::floor(bounds.x)) - kPad, static_cast<int>(std::floor(bounds.y)) - kPad,
                 static_cast<int>(std::ceil(bounds.width)) + 2 * kPad,
                 static_cast<int>(std::ceil(bounds.height)) + 2 * kPad) &
        frameRect;
    if (roi.width < 24 || roi.height < 24) return std::nullopt;

    double onScreen = 0;
    for (int i = 0; i < 4; ++i) onScreen = std::max(onScreen, cv::norm(quad[(i + 1) % 4] - quad[i]));
    // The reference at about its size on screen, area-averaged, so that it compares with the frame.
    cv::Mat picture = model.Picture(onScreen);
    cv::Mat pictureMask = model.Mask(onScreen);
    const double shrink = onScreen / std::max(picture.cols, picture.rows);
    if (shrink < 0.9) {
        const cv::Size size(std::max(8, static_cast<int>(std::lround(picture.cols * shrink))),
                            std::max(8, static_cast<int>(std::lround(picture.rows * shrink))));
        cv::resize(picture, picture, size, 0, 0, cv::INTER_AREA);
        cv::resize(pictureMask, pictureMask, size, 0, 0, cv::INTER_NEAREST);
    }
    const cv::Matx33d toRoi(1, 0, -roi.x, 0, 1, -roi.y, 0, 0, 1);
    const cv::Matx33d sheetToRoi = toRoi * homography;
    const cv::Matx33d pictureToRoi = sheetToRoi * TargetGeometry::ImageToSheet(picture.size());

    cv::Mat warped, warpedMask;
    cv::warpPerspective(picture, warped, pictureToRoi, roi.size(), cv::INTER_LINEAR, cv::BORDER_REPLICATE);
    cv::warpPerspective(pictureMask, warpedMask, pictureToRoi, roi.size(), cv::INTER_NEAREST,
                        cv::BORDER_CONSTANT, cv::Scalar(0));
    cv::Mat usable = warpedMask > 0;
    cv::erode(usable, usable, cv::Mat(), cv::Point(-1, -1), 2);
    if (cv::countNonZero(usable) < 200) return std::nullopt;

    // Match the frame's exposure and softness so that patches compare.
    cv::Mat frameRoi;
    cv::GaussianBlur(frameGrey(roi), frameRoi, cv::Size(0, 0), 1.0);
    cv::GaussianBlur(warped, warped, cv::Size(0, 0), 1.0);
    cv::Scalar mw, sw, mf, sf;
    cv::meanStdDev(warped, mw, sw, usable);
    cv::meanStdDev(frameRoi, mf, sf, usable);
    if (sw[0] < 4 || sf[0] < 4) return std::nullopt;
    warped.convertTo(warped, CV_8U, sf[0] / sw[0], mf[0] - mw[0] * sf[0] / sw[0]);

    std::vector<cv::Point2f> start;
    const double spacing = std::max(4.0, std::sqrt(cv::countNonZero(usable) / (4.0 * options.alignPoints)));
    cv::goodFeaturesToTrack(warped, start, options.alignPoints, 0.01, spacing, usable, 5);
    if (static_cast<int>(start.size()) < options.minAlignedPoints) return std::nullopt;

    std::vector<cv::Point2f> moved, back;
    std::vector<uchar> okForward, okBack;
    std::vector<float> error, errorBack;
    const cv::TermCriteria stop(cv::TermCriteria::COUNT | cv::TermCriteria::EPS, 20, 0.03);
    // One pyramid level only: the fit is already close, and at coarse levels the windows would
    // reach past the sheet, where the reference shows paper and the frame whatever lies around.
    cv::calcOpticalFlowPyrLK(warped, frameRoi, start, moved, okForward, error, cv::Size(15, 15), 1, stop);
    cv::calcOpticalFlowPyrLK(frameRoi, warped, moved, back, okBack, errorBack, cv::Size(15, 15), 1, stop);

    const cv::Matx33d roiToSheet = sheetToRoi.inv();
    std::vector<cv::Point2f> sheet, frame;
    for (std::size_t i = 0; i < start.size(); ++i) {
        if (!okForward[i] || !okBack[i] || error[i] > options.maxPatchError) continue;
        if (cv::norm(back[i] - start[i]) > 1.0) continue;
        sheet.push_back(TargetGeometry::Apply(roiToSheet, start[i]));
        frame.push_back(moved[i] + cv::Point2f(static_cast<float>(roi.x), static_cast<float>(roi.y)));
    }
    if (static_cast<int>(sheet.size()) < options.minAlignedPoints) return std::nullopt;

    std::vector<uchar> inlier;
    const cv::Mat h = cv::findHomography(sheet, frame, cv::RANSAC, 1.5, inlier, 1000, 0.995);
    if (h.empty()) return std::nullopt;
    Alignment a;
    a.homography = cv::Matx33d(h);
    for (std::size_t i = 0; i < sheet.size(); ++i) {
        if (!inlier[i]) continue;
        a.framePoints.push_back(frame[i]);
        a.sheetPoints.push_back(sheet[i]);
        if (model.MaskAt(sheet[i]) == TargetReference::kDistinct) ++a.distinctPoints;
    }
    if (static_cast<int>(a.framePoints.size()) < options.minAlignedPoints) return std::nullopt;
    return a;
}

}  // namespace platform::ar
