/*
 * Turns one picture of a target into its reference data: a grey picture and mask of fixed size,
 * plus features taken from many resized, blurred and slanted copies of the picture. Each feature
 * position is mapped back to the sheet, where both axes run from 0 to 1, so features from
 * different views share one coordinate system. The collected features then pass a selection that
 * simulates camera views and drops those not found again. Throughout, point i in the reference
 * belongs to descriptor row i, and any step that adds, drops or reorders one must do the same to
 * the other.
 */
#include "platform/ar/DatasetBuilder.h"

#include <algorithm>
#include <cmath>
#include <opencv2/imgproc.hpp>
#include <stdexcept>

#include "platform/ar/CameraIntrinsics.h"
#include "platform/ar/TargetGeometry.h"
#include "platform/ar/TargetPose.h"

namespace platform::ar {
namespace {

constexpr double kDeg = 3.14159265358979323846 / 180.0;
// Fewer reference features than this cannot give a verified fit.
constexpr int kMinFeatures = 40;

// The result has pixels of its own in each branch, hence the clone for single-channel input, so
// later work on it cannot alter the caller's picture.
cv::Mat ToGrey(const cv::Mat& image) {
    cv::Mat grey;
    if (image.channels() == 3) {
        cv::cvtColor(image, grey, cv::COLOR_BGR2GRAY);
    } else if (image.channels() == 4) {
        cv::cvtColor(image, grey, cv::COLOR_BGRA2GRAY);
    } else {
        grey = image.clone();
    }
    if (grey.depth() != CV_8U) grey.convertTo(grey, CV_8U);
    return grey;
}

// Scales to the given longer side and keeps the proportions: 1600x1000 with 640 gives 640x400. The
// floor of 1 matters for very thin pictures, where 2000x1 would otherwise round to a height of 0
// and make the resize fail.
cv::Size SizeWithLongSide(cv::Size size, int longSide) {
    const double s = static_cast<double>(longSide) / std::max(size.width, size.height);
    return {std::max(1, static_cast<int>(std::lround(size.width * s))),
            std::max(1, static_cast<int>(std::lround(size.height * s)))};
}

// Keeps the reference features that are found again, at their own spot, in simulated views of the
// sheet (random size, slant and turn, with blur and noise): a smaller index of features that work.
void KeepRepeatable(TargetReference& ref, const cv::Mat& grey, const FeatureExtractor& extractor,
                    const DatasetBuildOptions& options) {
    const int count = ref.descriptors.rows;
    // With keepPerTarget at 0 or more this also returns for a target without features, so the
    // matching below has reference rows to work on.
    if (options.trainingViews <= 0 || count <= options.keepPerTarget) return;
    // Seeding from the name makes a rebuild with the same inputs draw the same views and keep the
    // same features.
    std::uint64_t seed = 1469598103934665603ull;
    for (char c : ref.name) seed = (seed ^ static_cast<unsigned char>(c)) * 1099511628211ull;
    cv::RNG rng(seed);
    std::vector<int> credit(static_cast<std::size_t>(count), 0);
    cv::BFMatcher matcher(extractor.NormType());
    const double aspect = static_cast<double>(grey.cols) / grey.rows;
    for (int v = 0; v < options.trainingViews; ++v) {
        const double side = rng.uniform(static_cast<double>(options.trainingMinSide),
                                        static_cast<double>(options.trainingMaxSide));
        // The canvas leaves room for a turned sheet: the diagonal of a square one is about 1.41
        // times its side.
        const cv::Size canvas(static_cast<int>(side * 1.5), static_cast<int>(side * 1.5));
        const auto camera = CameraIntrinsics::FromFieldOfView(canvas, 50);
        const double longest = std::max(ref.printedSize.width, ref.printedSize.height);
        // By similar triangles, a sheet facing the camera at this distance is `side` pixels long:
        // with fx 1000, a printed length of 0.2 and side 400 the distance is 0.5.
        const double distance = camera.fx * longest / side;
        const double tilt = rng.uniform(0.0, options.trainingMaxTilt);
        const auto pose =
            TargetPose::Facing(distance, tilt, rng.uniform(0.0, 360.0), rng.uniform(-180.0, 180.0));
        const cv::Matx33d sheetToView = TargetGeometry::HomographyFromPose(camera, pose, ref.printedSize);
        cv::Mat source;
        // Shrinking by area averaging to about 1.2 times the size in the view comes first, because
        // the bilinear warp alone would skip pixels of a large picture and alias. With side 500
        // and aspect 2 this gives 600x300.
        const cv::Size shrunk(static_cast<int>(side * 1.2 * std::min(1.0, aspect)),
                              static_cast<int>(side * 1.2 / std::max(1.0, aspect)));
        if (shrunk.width < grey.cols) {
            cv::resize(grey, source, shrunk, 0, 0, cv::INTER_AREA);
        } else {
            source = grey;
        }
        // The transparent border leaves pixels outside the sheet untouched, so this random grey
        // stays as the background. The view must already have the canvas size and type, or the
        // warp would allocate a new one and lose it.
        cv::Mat view(canvas, CV_8U, cv::Scalar(rng.uniform(60, 200)));
        cv::warpPerspective(source, view, sheetToView * TargetGeometry::ImageToSheet(source.size()), canvas,
                            cv::INTER_LINEAR, cv::BORDER_TRANSPARENT);
        const double blur = rng.uniform(0.0, options.trainingMaxBlur);
        if (blur > 0.3) cv::GaussianBlur(view, view, cv::Size(), blur);
        // Signed 16-bit values hold the negative half of the noise; the conversion back clamps the
        // sum to 0..255.
        cv::Mat noise(canvas, CV_16S), wide;
        rng.fill(noise, cv::RNG::NORMAL, 0, 4);
        view.convertTo(wide, CV_16S);
        wide += noise;
        wide.convertTo(view, CV_8U);

        std::vector<cv::KeyPoint> keypoints;
        cv::Mat d;
        extractor.Extract(view, cv::Mat(), keypoints, d);
        if (d.empty()) continue;
        std::vector<cv::DMatch> nearest;
        matcher.match(d, ref.descriptors, nearest);
        const cv::Matx33d viewToSheet = sheetToView.inv();
        // Four view pixels along the longer side, in sheet units: side 400 gives 0.01. A nearest
        // descriptor at another spot is a false match and earns no credit.
        const float tolerance = static_cast<float>(4.0 / side);
        for (const auto& m : nearest) {
            const cv::Point2f at =
                TargetGeometry::Apply(viewToSheet, keypoints[static_cast<std::size_t>(m.queryIdx)].pt);
            if (at.x < 0 || at.y < 0 || at.x >= 1 || at.y >= 1) continue;
            if (cv::norm(at - ref.points[static_cast<std::size_t>(m.trainIdx)]) < tolerance)
                ++credit[static_cast<std::size_t>(m.trainIdx)];
        }
    }
    // The most often found first, every part of the sheet given a share.
    std::vector<int> order(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) order[static_cast<std::size_t>(i)] = i;
    // Stable, so features with equal credit stay in the order they were extracted and the
    // selection is repeatable.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        return credit[static_cast<std::size_t>(a)] > credit[static_cast<std::size_t>(b)];
    });
    constexpr int kCells = 8;
    // With the default 1000 each of the 64 cells gets a first share of 15, at most 960 in all; the
    // second pass fills the remainder by credit, whatever the cell.
    const int perCell = std::max(1, options.keepPerTarget / (kCells * kCells));
    std::vector<int> used(kCells * kCells, 0);
    std::vector<int> kept, rest;
    for (int i : order) {
        // The order is by falling credit, so all from here on were never found again. They are
        // dropped even if fewer than keepPerTarget remain.
        if (credit[static_cast<std::size_t>(i)] == 0) break;
        const cv::Point2f p = ref.points[static_cast<std::size_t>(i)];
        // Row times 8 plus column: the point (0.3, 0.9) falls in row 7, column 2, cell 58. The
        // clamp keeps points on or just past the sheet's border inside the table.
        const int cell = std::clamp(static_cast<int>(p.y * kCells), 0, kCells - 1) * kCells +
                         std::clamp(static_cast<int>(p.x * kCells), 0, kCells - 1);
        if (used[static_cast<std::size_t>(cell)] < perCell) {
            ++used[static_cast<std::size_t>(cell)];
            kept.push_back(i);
        } else {
            rest.push_back(i);
        }
    }
    for (int i : rest) {
        if (static_cast<int>(kept.size()) >= options.keepPerTarget) break;
        kept.push_back(i);
    }
    // Back to extraction order; points and descriptor rows are then copied by the same index,
    // which keeps them paired.
    std::sort(kept.begin(), kept.end());
    std::vector<cv::Point2f> points;
    cv::Mat descriptors(static_cast<int>(kept.size()), ref.descriptors.cols, ref.descriptors.type());
    for (std::size_t k = 0; k < kept.size(); ++k) {
        points.push_back(ref.points[static_cast<std::size_t>(kept[k])]);
        ref.descriptors.row(kept[k]).copyTo(descriptors.row(static_cast<int>(k)));
    }
    ref.points = std::move(points);
    ref.descriptors = descriptors;
}

}  // namespace

DatasetBuilder::DatasetBuilder(DatasetBuildOptions options) : options_(std::move(options)) {}

TargetReference DatasetBuilder::Build(const std::string& name, const cv::Mat& image, cv::Size2f printedSize,
                                      const cv::Mat& mask) const {
    if (image.empty()) throw std::invalid_argument("target '" + name + "' has no picture");
    // Written as a negated test so that NaN sizes are refused too.
    if (!(printedSize.width > 0 && printedSize.height > 0))
        throw std::invalid_argument("target '" + name + "' needs a positive printed size");
    const cv::Mat grey = ToGrey(image);
    cv::Mat fullMask;
    if (mask.empty()) {
        fullMask = cv::Mat(grey.size(), CV_8U, cv::Scalar(TargetReference::kDistinct));
    } else {
        // Nearest-neighbour here and in every later resize of the mask: blending would invent
        // values between the labels.
        cv::resize(ToGrey(mask), fullMask, grey.size(), 0, 0, cv::INTER_NEAREST);
    }

    TargetReference ref;
    ref.name = name;
    ref.printedSize = printedSize;
    const cv::Size refSize = SizeWithLongSide(grey.size(), options_.referenceSide);
    cv::resize(grey, ref.image, refSize, 0, 0, cv::INTER_AREA);
    cv::resize(fullMask, ref.mask, refSize, 0, 0, cv::INTER_NEAREST);

    const FeatureExtractor extractor(options_.features);
    std::vector<cv::Mat> descriptors;
    // A view is the picture resized, then optionally squeezed by cos(tilt) along one direction, the
    // way a page looks when seen at a slant.
    auto addView = [&](cv::Size viewSize, double tilt, double direction, double blur) {
        cv::Mat view, viewMask;
        cv::resize(grey, view, viewSize, 0, 0, cv::INTER_AREA);
        if (blur > 0) cv::GaussianBlur(view, view, cv::Size(), blur);
        cv::resize(fullMask, viewMask, viewSize, 0, 0, cv::INTER_NEAREST);
        cv::Matx33d toSheet = TargetGeometry::ImageToSheet(viewSize);
        if (tilt > 0) {
            // The direction `a` keeps its length and the one across it shrinks by t. At tilt 60
            // and direction 0, t is 0.5 and a 640x400 view becomes 640x200. The tilt must stay
            // below 90, since t divides the blur below and the matrix is inverted.
            const double t = std::cos(tilt * kDeg), a = direction * kDeg;
            const double c = std::cos(a), s = std::sin(a);
            // R(a) * diag(1, t) * R(-a)
            cv::Matx22d m(c * c + t * s * s, c * s - t * c * s, c * s - t * c * s, s * s + t * c * c);
            std::vector<cv::Point2f> corners{
                {0, 0},
                {static_cast<float>(viewSize.width), 0},
                {static_cast<float>(viewSize.width), static_cast<float>(viewSize.height)},
                {0, static_cast<float>(viewSize.height)}};
            // The box around the transformed corners sizes the new picture, and subtracting its
            // low corner moves everything to coordinates from 0 up.
            cv::Point2d lo(1e9, 1e9), hi(-1e9, -1e9);
            for (const auto& p : corners) {
                const cv::Vec2d q = m * cv::Vec2d(p.x, p.y);
                lo = {std::min(lo.x, q[0]), std::min(lo.y, q[1])};
                hi = {std::max(hi.x, q[0]), std::max(hi.y, q[1])};
            }
            const cv::Matx23d affine(m(0, 0), m(0, 1), -lo.x, m(1, 0), m(1, 1), -lo.y);
            const cv::Size squeezed(static_cast<int>(std::ceil(hi.x - lo.x)),
                                    static_cast<int>(std::ceil(hi.y - lo.y)));
            cv::Mat soft, warped, warpedMask;
            // Smooths before the squeeze drops pixels, more strongly for steeper tilts: sigma is
            // about 0.87 at 55 degrees.
            cv::GaussianBlur(view, soft, cv::Size(), 0.5 / t);
            // Replicated, not white: the corners the squeezed picture leaves bare must not draw a
            // sheet edge that no print has (a one-colour page would seem to have texture).
            cv::warpAffine(soft, warped, affine, squeezed, cv::INTER_LINEAR, cv::BORDER_REPLICATE);
            // The bare corners get mask 0, the same value as print that changes in use.
            cv::warpAffine(viewMask, warpedMask, affine, squeezed, cv::INTER_NEAREST, cv::BORDER_CONSTANT,
                           cv::Scalar(0));
            view = warped;
            viewMask = warpedMask;
            // Extended to 3x3 so it can be inverted. Read right to left, the product undoes the
            // squeeze and then maps pixels of the unsqueezed view to the sheet, which is why
            // toSheet was built from viewSize and not from the squeezed size.
            const cv::Matx33d full(affine(0, 0), affine(0, 1), affine(0, 2), affine(1, 0), affine(1, 1),
                                   affine(1, 2), 0, 0, 1);
            toSheet = toSheet * full.inv();
        }
        std::vector<cv::KeyPoint> keypoints;
        cv::Mat d;
        extractor.Extract(view, viewMask, keypoints, d);
        for (const auto& k : keypoints) ref.points.push_back(TargetGeometry::Apply(toSheet, k.pt));
        if (!d.empty()) descriptors.push_back(d);
    };
    // The defaults give 15 views per side: one plain, two blurred and twelve tilted. Directions
    // cover only half a turn, in steps of 15 degrees, because a squeeze along the opposite
    // direction is the same squeeze.
    for (int side : options_.viewSides) {
        const cv::Size viewSize = SizeWithLongSide(grey.size(), side);
        addView(viewSize, 0, 0, 0);
        for (double blur : options_.blurSigmas) addView(viewSize, 0, 0, blur);
        for (double tilt : options_.tiltDegrees) {
            for (int k = 0; k < options_.tiltDirections; ++k)
                addView(viewSize, tilt, 180.0 * k / options_.tiltDirections, 0);
        }
    }
    if (!descriptors.empty()) cv::vconcat(descriptors, ref.descriptors);
    KeepRepeatable(ref, grey, extractor, options_);
    // Counted after the selection, so a picture whose features are plentiful but rarely found
    // again can be refused as well.
    if (static_cast<int>(ref.points.size()) < kMinFeatures) {
        throw std::invalid_argument("target '" + name + "' has too little texture to be tracked: " +
                                    std::to_string(ref.points.size()) + " features where at least " +
                                    std::to_string(kMinFeatures) +
                                    " are needed (a blank or one-colour picture cannot be found)");
    }
    return ref;
}

}  // namespace platform::ar
