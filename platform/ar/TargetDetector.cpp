#include "platform/ar/TargetDetector.h"

#include <algorithm>
#include <chrono>
#include <opencv2/calib3d.hpp>
#include <opencv2/features2d.hpp>
#include <opencv2/imgproc.hpp>

#include "platform/ar/PrintCheck.h"
#include "platform/ar/QuadCheck.h"

namespace platform::ar {
namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::time_point since) {
    return std::chrono::duration<double, std::milli>(Clock::now() - since).count();
}

// Two reference points closer than this (in sheet coordinates) are the same spot of the sheet seen
// at different scales, not rivals for the ratio test.
constexpr float kSameSpot = 0.02f;

struct Votes {
    std::vector<cv::Point2f> sheet;
    std::vector<cv::Point2f> frame;
};

bool Inside(const Quad& q, cv::Point2f p) {
    return cv::pointPolygonTest(std::vector<cv::Point2f>(q.begin(), q.end()), p, false) >= 0;
}

}  // namespace

TargetDetector::TargetDetector(const TrackerOptions& options) : options_(options) {}

void TargetDetector::SetTargets(std::vector<const TargetModel*> targets) {
    targets_ = std::move(targets);
    groups_.clear();
    for (std::size_t i = 0; i < targets_.size(); ++i) {
        const FeatureSettings& settings = targets_[i]->Owner().Features();
        auto g = std::find_if(groups_.begin(), groups_.end(),
                              [&](const Group& x) { return x.settings == settings; });
        if (g == groups_.end()) {
            // A frame holds more than the sheet, so it gets a larger budget than a reference view.
            FeatureSettings frame = settings;
            if (options_.frameFeatures > 0) frame.maxFeatures = options_.frameFeatures;
            groups_.push_back({settings, std::make_unique<FeatureExtractor>(frame), {}, {}, {}});
            g = groups_.end() - 1;
        }
        g->targets.push_back(i);
    }
    for (auto& g : groups_) {
        std::vector<cv::Mat> parts;
        std::vector<std::uint32_t> owners;
        for (std::size_t t : g.targets) {
            const auto& ref = targets_[t]->Reference();
            if (ref.descriptors.empty()) continue;
            if (!parts.empty() && (ref.descriptors.type() != parts.front().type() ||
                                   ref.descriptors.cols != parts.front().cols))
                continue;
            parts.push_back(ref.descriptors);
            owners.insert(owners.end(), static_cast<std::size_t>(ref.descriptors.rows),
                          static_cast<std::uint32_t>(t));
            g.points.insert(g.points.end(), ref.points.begin(), ref.points.end());
        }
        if (parts.empty()) continue;
        cv::Mat all;
        cv::vconcat(parts, all);
        g.index = DescriptorIndex(all, std::move(owners), g.extractor->NormType());
    }
}

std::vector<Detection> TargetDetector::Detect(const cv::Mat& frameGrey, const CameraIntrinsics& camera,
                                              const std::vector<bool>& allowedTargets,
                                              const std::vector<Quad>& exclude, std::size_t maxDetections) {
    timing_ = {};
    stages_.assign(targets_.size(), Stage::None);
    votes_.assign(targets_.size(), 0);
    std::vector<Detection> found;
    const std::vector<bool> allowed =
        allowedTargets.empty() ? std::vector<bool>(targets_.size(), true) : allowedTargets;
    if (std::find(allowed.begin(), allowed.end(), true) == allowed.end() || maxDetections == 0 ||
        frameGrey.empty())
        return found;
    found = DetectAt(frameGrey, camera, allowed, exclude, maxDetections, options_.detectionLongSide);
    // Nothing at the fine scale: a blurred or smeared frame keeps its corners at a coarser one.
    if (found.empty() && options_.fallbackLongSide > 0) {
        const auto stages = stages_;
        const auto votes = votes_;
        found = DetectAt(frameGrey, camera, allowed, exclude, maxDetections, options_.fallbackLongSide);
        for (std::size_t i = 0; i < stages_.size(); ++i) {
            stages_[i] = std::max(stages_[i], stages[i]);
            votes_[i] = std::max(votes_[i], votes[i]);
        }
    }
    return found;
}

std::vector<Detection> TargetDetector::DetectAt(const cv::Mat& frameGrey, const CameraIntrinsics& camera,
                                                const std::vector<bool>& allowed,
                                                const std::vector<Quad>& exclude, std::size_t maxDetections,
                                                int longSide) {
    std::vector<Detection> found;
    // Small frames are enlarged (at most twice): fine print then spans enough pixels for the corner
    // detector, which is what makes line-art pages detectable at all at a distance.
    const double scale =
        std::min(2.0, static_cast<double>(longSide) / std::max(frameGrey.cols, frameGrey.rows));
    cv::Mat small = frameGrey;
    if (scale > 1.0) {
        cv::resize(frameGrey, small,
                   cv::Size(static_cast<int>(std::lround(frameGrey.cols * scale)),
                            static_cast<int>(std::lround(frameGrey.rows * scale))),
                   0, 0, cv::INTER_LINEAR);
    } else if (scale < 1.0) {
        cv::resize(frameGrey, small,
                   cv::Size(static_cast<int>(std::lround(frameGrey.cols * scale)),
                            static_cast<int>(std::lround(frameGrey.rows * scale))),
                   0, 0, cv::INTER_AREA);
    }
    const double sx = static_cast<double>(small.cols) / frameGrey.cols;
    const double sy = static_cast<double>(small.rows) / frameGrey.rows;
    const cv::Matx33d smallToFull(1 / sx, 0, 0.5 / sx - 0.5, 0, 1 / sy, 0.5 / sy - 0.5, 0, 0, 1);
    const cv::Matx33d fullToSmall = smallToFull.inv();
    cv::Mat mask;
    if (!exclude.empty()) {
        mask = cv::Mat(small.size(), CV_8U, cv::Scalar(255));
        for (const auto& q : exclude) {
            std::vector<cv::Point> poly;
            for (const auto& p : q) {
                const cv::Point2f s = TargetGeometry::Apply(fullToSmall, p);
                poly.emplace_back(static_cast<int>(std::lround(s.x)), static_cast<int>(std::lround(s.y)));
            }
            cv::fillConvexPoly(mask, poly, cv::Scalar(0));
        }
    }

    // Votes per target: matches that pass the ratio test.
    std::vector<Votes> votes(targets_.size());
    for (const auto& g : groups_) {
        if (g.index.Empty()) continue;
        bool any = false;
        for (std::size_t t : g.targets) any = any || allowed[t];
        if (!any) continue;
        auto tf = Clock::now();
        std::vector<cv::KeyPoint> keypoints;
        cv::Mat descriptors;
        g.extractor->Extract(small, mask, keypoints, descriptors);
        timing_.features += Ms(tf);
        if (descriptors.empty()) continue;

        auto tm = Clock::now();
        std::vector<std::vector<cv::DMatch>> knn;
        g.index.KnnMatch(descriptors, 4, allowed, knn);
        const float maxDistance = g.extractor->MaxDistance();
        for (const auto& m : knn) {
            if (m.empty() || m[0].distance > maxDistance) continue;
            const std::size_t best = static_cast<std::size_t>(m[0].trainIdx);
            const std::size_t owner = g.index.Owner(best);
            // The nearest rival: another target, or another spot of the same one.
            const cv::DMatch* rival = nullptr;
            for (std::size_t j = 1; j < m.size() && !rival; ++j) {
                const std::size_t other = static_cast<std::size_t>(m[j].trainIdx);
                if (g.index.Owner(other) != owner || cv::norm(g.points[other] - g.points[best]) > kSameSpot)
                    rival = &m[j];
            }
            if (rival && m[0].distance >= options_.ratio * rival->distance) continue;
            Votes& v = votes[owner];
            v.sheet.push_back(g.points[best]);
            v.frame.push_back(keypoints[static_cast<std::size_t>(m[0].queryIdx)].pt);
        }
        timing_.matching += Ms(tm);
    }

    // A rough fit per candidate, the most supported first.
    auto tv = Clock::now();
    struct Rough {
        std::size_t target;
        cv::Matx33d homography;
        int matches, inliers;
    };
    std::vector<Rough> rough;
    std::vector<std::size_t> voted;
    for (std::size_t c = 0; c < targets_.size(); ++c) {
        votes_[c] = static_cast<int>(votes[c].sheet.size());
        if (votes_[c] >= options_.minMatches) voted.push_back(c);
    }
    // Fitting costs most where the votes are few and mostly chance: only the best supported.
    std::stable_sort(voted.begin(), voted.end(),
                     [&](std::size_t a, std::size_t b) { return votes_[a] > votes_[b]; });
    if (options_.fitCandidates > 0 && voted.size() > static_cast<std::size_t>(options_.fitCandidates))
        voted.resize(static_cast<std::size_t>(options_.fitCandidates));
    for (std::size_t c : voted) {
        const Votes& v = votes[c];
        stages_[c] = Stage::Voted;
        std::vector<uchar> inlier;
        const cv::Mat h =
            cv::findHomography(v.sheet, v.frame, cv::RANSAC, options_.ransacThreshold, inlier, 2000, 0.995);
        if (h.empty()) continue;
        const int inliers = cv::countNonZero(inlier);
        if (inliers < options_.minInliers ||
            inliers < options_.minInlierRatio * static_cast<double>(v.sheet.size()))
            continue;
        stages_[c] = Stage::Fitted;
        rough.push_back({c, smallToFull * cv::Matx33d(h), static_cast<int>(v.sheet.size()), inliers});
    }
    std::stable_sort(rough.begin(), rough.end(),
                     [](const Rough& a, const Rough& b) { return a.inliers > b.inliers; });

    const cv::Size frameSize = frameGrey.size();
    for (const auto& r : rough) {
        if (found.size() >= maxDetections) break;
        if (!QuadCheck::IsPlausible(TargetGeometry::ProjectCorners(r.homography), frameSize, options_))
            continue;
        stages_[r.target] = Stage::Plausible;
        const TargetModel& model = *targets_[r.target];
        // Two passes: the first corrects the rough fit, the second starts close enough to be exact.
        auto first = SheetAligner::Align(frameGrey, model, r.homography, options_);
        if (!first) continue;
        auto second = SheetAligner::Align(frameGrey, model, first->homography, options_);
        const Alignment& a = second ? *second : *first;
        stages_[r.target] = Stage::Aligned;
        if (a.distinctPoints < options_.minDistinctPoints) continue;
        stages_[r.target] = Stage::Distinct;
        const Quad quad = TargetGeometry::ProjectCorners(a.homography);
        if (!QuadCheck::IsPlausible(quad, frameSize, options_)) continue;
        if (options_.maxPoseError > 0) {
            const double e = QuadCheck::PoseError(quad, model.Reference().printedSize, camera);
            if (e < 0 || e > options_.maxPoseError) continue;
        }
        stages_[r.target] = Stage::Posed;
        if (options_.printCheck && !PrintCheck::Agrees(frameGrey, model, a.homography)) continue;
        stages_[r.target] = Stage::Printed;
        const cv::Point2f centre = TargetGeometry::Apply(a.homography, {0.5f, 0.5f});
        bool clash = false;
        for (const auto& d : found)
            clash = clash || Inside(TargetGeometry::ProjectCorners(d.alignment.homography), centre);
        for (const auto& q : exclude) clash = clash || Inside(q, centre);
        if (clash) continue;
        stages_[r.target] = Stage::Accepted;
        found.push_back({r.target, a, r.matches, r.inliers});
    }
    timing_.verification += Ms(tv);
    return found;
}

}  // namespace platform::ar
