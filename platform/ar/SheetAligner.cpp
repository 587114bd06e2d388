/*
 * Lays the reference picture over the frame where a homography puts the sheet, and uses what
 * differs to correct the fit or to estimate blur. Approach pulls in a rough fit on small copies
 * with ECC. Softening picks the kernel that makes the reference look most like the frame. Align
 * tracks points from the reference into the frame and refits from the pairs. The last two share
 * WarpReference, at half and at full scale. No state is kept between calls, and Softening's kernel
 * is in full-frame pixels, the scale at which Align filters.
 */
#include "platform/ar/SheetAligner.h"

#include <algorithm>
#include <cmath>
#include <opencv2/calib3d.hpp>
#include <opencv2/imgproc.hpp>
#include <opencv2/video/tracking.hpp>

#include "platform/ar/SheetBend.h"
#include "platform/ar/SmearKernel.h"
#include "platform/ar/TargetGeometry.h"

namespace platform::ar {

namespace {

// The reference picture warped into the frame region around the sheet's quadrilateral, at `scale`
// times the frame's resolution, with the part of it that shows the sheet.
struct Warped {
    cv::Rect roi;  // in full-frame pixels
    // Ends in the pixels of `picture`, so `scale` is already included, unlike in `roi`.
    cv::Matx33d sheetToRoi;
    cv::Mat picture, usable;
};

// Gives nothing when a corner is not finite or when too little of the sheet's surroundings lies
// inside the frame. `homography` maps sheet coordinates to full-frame pixels whatever the scale.
std::optional<Warped> WarpReference(const cv::Mat& frameGrey, const TargetModel& model,
                                    const cv::Matx33d& homography, double scale) {
    const Quad quad = TargetGeometry::ProjectCorners(homography);
    for (const auto& p : quad) {
        if (!std::isfinite(p.x) || !std::isfinite(p.y)) return std::nullopt;
    }
    cv::Rect2f bounds = cv::boundingRect(std::vector<cv::Point2f>(quad.begin(), quad.end()));
    constexpr int kPad = 12;
    const cv::Rect frameRect(0, 0, frameGrey.cols, frameGrey.rows);
    Warped w;
    w.roi =
        cv::Rect(static_cast<int>(std::floor(bounds.x)) - kPad, static_cast<int>(std::floor(bounds.y)) - kPad,
                 static_cast<int>(std::ceil(bounds.width)) + 2 * kPad,
                 static_cast<int>(std::ceil(bounds.height)) + 2 * kPad) &
        frameRect;
    // A sheet wholly outside the frame leaves an empty intersection and ends here too.
    if (w.roi.width < 24 || w.roi.height < 24) return std::nullopt;

    double onScreen = 0;
    for (int i = 0; i < 4; ++i) onScreen = std::max(onScreen, cv::norm(quad[(i + 1) % 4] - quad[i]));
    onScreen *= scale;
    // The reference at about its size on screen, area-averaged, so that it compares with the frame.
    cv::Mat picture = model.Picture(onScreen);
    cv::Mat pictureMask = model.Mask(onScreen);
    const double shrink = onScreen / std::max(picture.cols, picture.rows);
    // For 200 px on screen, a 256 px picture has shrink 0.78 and is area-averaged first; a 210 px
    // one has 0.95 and goes straight to the warp, whose linear sampling copes with so small a
    // reduction.
    if (shrink < 0.9) {
        const cv::Size size(std::max(8, static_cast<int>(std::lround(picture.cols * shrink))),
                            std::max(8, static_cast<int>(std::lround(picture.rows * shrink))));
        cv::resize(picture, picture, size, 0, 0, cv::INTER_AREA);
        cv::resize(pictureMask, pictureMask, size, 0, 0, cv::INTER_NEAREST);
    }
    // The region's origin is in full-frame pixels, so it is subtracted before the scale is
    // applied.
    const cv::Matx33d toRoi =
        TargetGeometry::Rescale(scale) * cv::Matx33d(1, 0, -w.roi.x, 0, 1, -w.roi.y, 0, 0, 1);
    w.sheetToRoi = toRoi * homography;
    const cv::Matx33d pictureToRoi = w.sheetToRoi * TargetGeometry::ImageToSheet(picture.size());
    const cv::Size size(std::max(1, static_cast<int>(std::lround(w.roi.width * scale))),
                        std::max(1, static_cast<int>(std::lround(w.roi.height * scale))));
    cv::Mat warpedMask;
    cv::warpPerspective(picture, w.picture, pictureToRoi, size, cv::INTER_LINEAR, cv::BORDER_REPLICATE);
    // The mask goes through the picture's transform and so must have the picture's size. Its
    // border is zero, which makes everything off the sheet unusable, while the picture repeats its
    // edge so that later blurring meets no artificial dark rim.
    cv::warpPerspective(pictureMask, warpedMask, pictureToRoi, size, cv::INTER_NEAREST, cv::BORDER_CONSTANT,
                        cv::Scalar(0));
    w.usable = warpedMask > 0;
    // Two passes take two pixels off the rim, where blur and small errors of the fit mix in what
    // lies beside the usable area.
    cv::erode(w.usable, w.usable, cv::Mat(), cv::Point(-1, -1), 2);
    return w;
}

cv::Mat GaussianKernel(double sigma) {
    const int side = static_cast<int>(std::ceil(3 * sigma)) * 2 + 1;
    const cv::Mat g = cv::getGaussianKernel(side, sigma, CV_32F);
    return g * g.t();
}

// Normalised correlation over `where`, from -1 to 1. Subtracting the means and dividing by the
// energies makes it blind to brightness and contrast, so exposure need not be matched first. A
// flat picture scores 0.
double Correlation(const cv::Mat& a, const cv::Mat& b, const cv::Mat& where) {
    cv::Mat fa, fb;
    a.convertTo(fa, CV_32F);
    b.convertTo(fb, CV_32F);
    const cv::Scalar ma = cv::mean(fa, where), mb = cv::mean(fb, where);
    fa -= ma;
    fb -= mb;
    // Pixels outside `where` are zeroed after the mean is removed, so they add nothing to the dot
    // products.
    fa.setTo(0, where == 0);
    fb.setTo(0, where == 0);
    const double den = std::sqrt(fa.dot(fa) * fb.dot(fb));
    return den > 0 ? fa.dot(fb) / den : 0;
}

}  // namespace

// Two passes, the second starting from the first one's result. At 48 px a large offset is just a
// few pixels, within ECC's reach; 96 px then sharpens the fit. If either pass fails, the whole
// call gives nothing.
std::optional<cv::Matx33d> SheetAligner::Approach(const cv::Mat& frameGrey, const TargetModel& model,
                                                  const cv::Matx33d& homography) {
    cv::Matx33d h = homography;
    for (double side : {48.0, 96.0}) {
        const Quad quad = TargetGeometry::ProjectCorners(h);
        double onScreen = 0;
        for (int i = 0; i < 4; ++i) onScreen = std::max(onScreen, cv::norm(quad[(i + 1) % 4] - quad[i]));
        if (!std::isfinite(onScreen) || onScreen < 16) return std::nullopt;
        // The frame is never enlarged: a sheet 400 px long is scaled by 0.12, then by 0.24, but
        // one 40 px long stays as it is.
        const double scale = std::min(1.0, side / onScreen);
        // A fit far larger than the frame (a first pass can diverge there) leaves no frame to
        // correlate with.
        if (frameGrey.cols * scale < 8 || frameGrey.rows * scale < 8) return std::nullopt;
        cv::Mat frame;
        cv::resize(frameGrey, frame, {}, scale, scale, cv::INTER_AREA);
        cv::GaussianBlur(frame, frame, {0, 0}, 1.0);
        cv::Mat picture = model.Picture(side), mask = model.Mask(side);
        const double shrink = side / std::max(picture.cols, picture.rows);
        cv::resize(picture, picture, {}, shrink, shrink, cv::INTER_AREA);
        cv::resize(mask, mask, picture.size(), 0, 0, cv::INTER_NEAREST);
        cv::GaussianBlur(picture, picture, {0, 0}, 1.0);
        cv::Mat stable = mask != 0;
        // With less than a tenth of the picture marked, ECC would have too little to hold on to,
        // so the whole picture is used.
        if (cv::countNonZero(stable) < 0.1 * stable.total()) stable.setTo(255);
        // Resizing rounds to whole pixels, so the true ratio is taken per axis: 641 columns at
        // 0.12 become 77, a ratio of 0.1201.
        const cv::Matx33d toSmall(static_cast<double>(frame.cols) / frameGrey.cols, 0, 0, 0,
                                  static_cast<double>(frame.rows) / frameGrey.rows, 0, 0, 0, 1);
        // The frame is brought into the reference's pixels first: ECC then compares pictures of one size.
        const cv::Matx33d toFrame = toSmall * h * TargetGeometry::ImageToSheet(picture.size());
        cv::Mat seen;
        cv::warpPerspective(frame, seen, cv::Mat(toFrame), picture.size(),
                            cv::INTER_LINEAR | cv::WARP_INVERSE_MAP, cv::BORDER_REPLICATE);
        // Starts at identity because `seen` already contains the current fit; ECC finds just the
        // remaining correction. It needs a float matrix here, converted to double afterwards for
        // the product.
        cv::Mat w = cv::Mat::eye(3, 3, CV_32F);
        try {
            cv::findTransformECC(picture, seen, w, cv::MOTION_HOMOGRAPHY,
                                 cv::TermCriteria(cv::TermCriteria::COUNT | cv::TermCriteria::EPS, 40, 1e-4),
                                 stable, 3);
        } catch (const cv::Exception&) {
            return std::nullopt;  // no convergence: the outline is not this sheet, or too far off
        }
        w.convertTo(w, CV_64F);
        // Read from the right: sheet to picture pixels, ECC's correction, picture to small frame,
        // small frame to full frame.
        h = toSmall.inv() * toFrame * cv::Matx33d(w) * TargetGeometry::SheetToImage(picture.size());
    }
    return h;
}

// Tries kernels on the reference and returns the one with the highest correlation to the frame.
// The result is empty when too little is usable or when no kernel beats the unfiltered reference.
cv::Mat SheetAligner::Softening(const cv::Mat& frameGrey, const TargetModel& model,
                                const cv::Matx33d& homography) {
    // At half the resolution: the kernels are the frame's, scaled down as much. A quarter was
    // cheaper but left a 10 px smear 2-3 px long, too short to tell its direction or to beat no
    // kernel at all on a fit a pixel or two off.
    constexpr double kScale = 0.5;
    const auto w = WarpReference(frameGrey, model, homography, kScale);
    if (!w || cv::countNonZero(w->usable) < 200) return {};
    cv::Mat frame;
    cv::resize(frameGrey(w->roi), frame, w->picture.size(), 0, 0, cv::INTER_AREA);
    // A fit a pixel or two off would be taken for a smear across that offset: the reference is
    // first moved onto the frame by the shift that best lines the two up.
    cv::Mat reference = w->picture, usable = w->usable;
    {
        cv::Mat a, b, soft;
        // The blurred copy serves to find the shift alone; the sharp picture is what gets moved,
        // or the blur would count towards every kernel tried.
        cv::GaussianBlur(w->picture, soft, {0, 0}, 1.5);
        soft.convertTo(a, CV_32F);
        frame.convertTo(b, CV_32F);
        cv::Mat window;
        cv::createHanningWindow(window, a.size(), CV_32F);
        const cv::Point2d shift = cv::phaseCorrelate(a, b, window);
        // Up to 3 px here is 6 px in the frame. A larger peak is more likely a false match, and
        // the reference then stays where the fit put it.
        if (std::abs(shift.x) <= 3 && std::abs(shift.y) <= 3) {
            const cv::Matx23d move(1, 0, shift.x, 0, 1, shift.y);
            cv::warpAffine(w->picture, reference, move, reference.size(), cv::INTER_LINEAR,
                           cv::BORDER_REPLICATE);
            cv::warpAffine(w->usable, usable, move, usable.size(), cv::INTER_NEAREST, cv::BORDER_CONSTANT, 0);
        }
    }
    // The score without a kernel is the one to beat.
    double best = Correlation(reference, frame, usable);
    cv::Mat chosen;
    // Scores the half-size kernel on the half-size pictures but keeps its full-size twin, so both
    // arguments must describe the same blur.
    auto consider = [&](const cv::Mat& fullKernel, const cv::Mat& halfKernel) {
        cv::Mat soft;
        cv::filter2D(reference, soft, -1, halfKernel, {-1, -1}, 0, cv::BORDER_REPLICATE);
        const double c = Correlation(soft, frame, usable);
        if (c > best) {
            best = c;
            chosen = fullKernel;
        }
    };
    for (double sigma : {1.5, 3.0}) consider(GaussianKernel(sigma), GaussianKernel(sigma * kScale));
    double bestLength = 0, bestAngle = 0;
    constexpr double kStep = 15;  // degrees between the directions tried
    for (double length : {8.0, 12.0, 16.0}) {
        for (double angle = 0; angle < 180; angle += kStep) {
            // Comparing with the score before the call shows whether this smear took the lead. If
            // a Gaussian or no kernel stays ahead, bestLength remains 0 and the refinement is
            // skipped.
            const double before = best;
            consider(SmearKernel(length, angle), SmearKernel(length * kScale, angle));
            if (best > before) {
                bestLength = length;
                bestAngle = angle;
            }
        }
    }
    if (bestLength > 0) {
        // Varies length and angle separately around the coarse winner: 12 px at 30 degrees leads
        // to 10 and 14 px at 30 degrees, then 12 px at 22.5 and 37.5 degrees.
        const double length = bestLength, angle = bestAngle;
        for (double l : {length - 2, length + 2})
            consider(SmearKernel(l, angle), SmearKernel(l * kScale, angle));
        for (double a : {angle - kStep / 2, angle + kStep / 2})
            consider(SmearKernel(bestLength, a), SmearKernel(bestLength * kScale, a));
    }
    return chosen;
}

// Picks corners in the warped reference, where their place on the sheet is known, follows them
// into the frame and fits a homography and bend to the pairs. Gives nothing when contrast or the
// number of points is too low at any stage.
std::optional<Alignment> SheetAligner::Align(const cv::Mat& frameGrey, const TargetModel& model,
                                             const cv::Matx33d& homography, const TrackerOptions& options,
                                             const cv::Mat& softening) {
    auto w = WarpReference(frameGrey, model, homography, 1.0);
    if (!w) return std::nullopt;
    const cv::Rect roi = w->roi;
    const cv::Matx33d sheetToRoi = w->sheetToRoi;
    cv::Mat warped = w->picture;
    const cv::Mat usable = w->usable;
    if (cv::countNonZero(usable) < 200) return std::nullopt;
    if (!softening.empty()) cv::filter2D(warped, warped, -1, softening, {-1, -1}, 0, cv::BORDER_REPLICATE);

    // Match the frame's exposure and softness so that patches compare.
    cv::Mat frameRoi;
    cv::GaussianBlur(frameGrey(roi), frameRoi, cv::Size(0, 0), 1.0);
    cv::GaussianBlur(warped, warped, cv::Size(0, 0), 1.0);
    cv::Scalar mw, sw, mf, sf;
    cv::meanStdDev(warped, mw, sw, usable);
    cv::meanStdDev(frameRoi, mf, sf, usable);
    // Nearly flat pictures have nothing to track, and the gain below divides by the reference's
    // deviation.
    if (sw[0] < 4 || sf[0] < 4) return std::nullopt;
    // Maps the reference's mean and deviation onto the frame's: from mean 200, deviation 40 to
    // mean 120, deviation 20 the gain is 0.5 and the offset 20, so 240 becomes 140, one deviation
    // above the mean in both.
    warped.convertTo(warped, CV_8U, sf[0] / sw[0], mf[0] - mw[0] * sf[0] / sw[0]);

    std::vector<cv::Point2f> start;
    // Spreads the points over the sheet: 40000 usable pixels and 100 points give 10 px, half the
    // pitch of an even grid, which leaves room for uneven print.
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
    // Tracking back from where the points landed exposes false matches: a wrong patch seldom leads
    // back to its start.
    cv::calcOpticalFlowPyrLK(frameRoi, warped, moved, back, okBack, errorBack, cv::Size(15, 15), 1, stop);

    const cv::Matx33d roiToSheet = sheetToRoi.inv();
    std::vector<cv::Point2f> sheet, frame;
    for (std::size_t i = 0; i < start.size(); ++i) {
        // The flags come first, since the error of a point that was not found is undefined.
        if (!okForward[i] || !okBack[i] || error[i] > options.maxPatchError) continue;
        if (cv::norm(back[i] - start[i]) > 1.0) continue;
        // Both lists grow together, so index i is one pair here and in the fit's `agree`. The
        // region is at frame scale, so adding its origin is enough to reach frame pixels.
        sheet.push_back(TargetGeometry::Apply(roiToSheet, start[i]));
        frame.push_back(moved[i] + cv::Point2f(static_cast<float>(roi.x), static_cast<float>(roi.y)));
    }
    if (static_cast<int>(sheet.size()) < options.minAlignedPoints) return std::nullopt;

    const auto fit = SheetBend::Fit(sheet, frame, 1.5, 1000, options.minAlignedPoints);
    if (!fit) return std::nullopt;
    Alignment a;
    a.homography = fit->homography;
    a.corners = fit->corners;
    a.bend = fit->field;
    // Points the fit rejects are left out of the result, which is why the minimum is checked once
    // more after this loop.
    for (std::size_t i = 0; i < sheet.size(); ++i) {
        if (!fit->agree[i]) continue;
        a.framePoints.push_back(frame[i]);
        a.sheetPoints.push_back(sheet[i]);
        if (model.MaskAt(sheet[i]) == TargetReference::kDistinct) ++a.distinctPoints;
    }
    if (static_cast<int>(a.framePoints.size()) < options.minAlignedPoints) return std::nullopt;
    return a;
}

}  // namespace platform::ar
