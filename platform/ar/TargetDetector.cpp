#include "platform/ar/TargetDetector.h"

#include <algorithm>
#include <chrono>
#include <opencv2/calib3d.hpp>
#include <opencv2/features2d.hpp>
#include <opencv2/imgproc.hpp>

#include "platform/ar/OutlineFinder.h"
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

// Sheets compared at this size when ranking outline fits: enough for a frame's border and a title
// block, and blur of any kind in view hardly changes it.
constexpr int kThumb = 24;
// The frame's copy for that ranking, at about the scale outlines are found at.
constexpr double kRankLongSide = 320;

bool SameQuad(const Quad& a, const Quad& b, double tolerance) {
    for (int i = 0; i < 4; ++i) {
        if (cv::norm(a[i] - b[i]) > tolerance) return false;
    }
    return true;
}

// Zero mean and unit length over the weighted pixels, for a correlation by dot product.
cv::Mat Normalised(const cv::Mat& picture, const cv::Mat& weights) {
    cv::Mat f;
    picture.convertTo(f, CV_32F);
    const double total = cv::sum(weights)[0];
    if (total <= 0) return {};
    const double mean = cv::sum(f.mul(weights))[0] / total;
    f = (f - mean).mul(weights);
    const double length = std::sqrt(f.dot(f));
    if (length < 1e-3) return {};
    return f / length;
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
    outlines_ = {};
    const Quad sheet{cv::Point2f(0, 0), cv::Point2f(1, 0), cv::Point2f(1, 1), cv::Point2f(0, 1)};
    for (const TargetModel* model : targets_) {
        std::vector<Quad> own{sheet};
        // A printed frame well inside the sheet is a second outline of it.
        const cv::Mat& picture = model->Picture(kRankLongSide);
        const cv::Matx33d toSheet = TargetGeometry::ImageToSheet(picture.size());
        for (const Quad& q : OutlineFinder::Find(picture, 0.3, 3)) {
            Quad s{};
            for (int i = 0; i < 4; ++i) s[i] = TargetGeometry::Apply(toSheet, q[i]);
            if (!SameQuad(s, sheet, 0.03)) own.push_back(s);
        }
        std::vector<std::size_t> indices;
        for (const Quad& q : own) {
            auto known = std::find_if(outlines_.shapes.begin(), outlines_.shapes.end(),
                                      [&](const Quad& k) { return SameQuad(k, q, 0.01); });
            if (known == outlines_.shapes.end()) {
                outlines_.shapes.push_back(q);
                known = outlines_.shapes.end() - 1;
            }
            indices.push_back(static_cast<std::size_t>(known - outlines_.shapes.begin()));
        }
        outlines_.targetShapes.push_back(std::move(indices));
        // Ranked on the print colouring leaves alone (all of a picture without a mask).
        cv::Mat thumb, weight;
        cv::resize(model->Picture(4 * kThumb), thumb, {kThumb, kThumb}, 0, 0, cv::INTER_AREA);
        cv::GaussianBlur(thumb, thumb, {0, 0}, 0.7);
        cv::Mat stable = model->Mask(4 * kThumb) != 0;
        stable.convertTo(stable, CV_32F, 1.0 / 255);
        cv::resize(stable, weight, {kThumb, kThumb}, 0, 0, cv::INTER_AREA);
        cv::Mat kept = weight > 0.5;
        kept.convertTo(weight, CV_32F, 1.0 / 255);
        if (cv::sum(weight)[0] < 0.1 * kThumb * kThumb)
            weight = cv::Mat(kThumb, kThumb, CV_32F, cv::Scalar(1));
        // Without a print mask nothing tells a look-alike sharing the book's frame from this page
        // but features: no outline fits for it.
        const bool masked = cv::countNonZero(model->Reference().mask != TargetReference::kDistinct) > 0;
        outlines_.thumbs.push_back(masked ? Normalised(thumb, weight) : cv::Mat());
        outlines_.thumbWeights.push_back(weight);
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
                                              const std::vector<Quad>& exclude, std::size_t maxDetections,
                                              const cv::Mat& frameColour) {
    timing_ = {};
    stages_.assign(targets_.size(), Stage::None);
    votes_.assign(targets_.size(), 0);
    std::vector<Detection> found;
    const std::vector<bool> allowed =
        allowedTargets.empty() ? std::vector<bool>(targets_.size(), true) : allowedTargets;
    if (std::find(allowed.begin(), allowed.end(), true) == allowed.end() || maxDetections == 0 ||
        frameGrey.empty())
        return found;
    frameColour_ = frameColour;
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
    // Outlines only with the print check: it is their one evidence of which sheet they are.
    if (found.empty() && options_.outlineSearch && options_.printCheck) {
        const auto to = Clock::now();
        found = DetectByOutline(frameGrey, camera, allowed, exclude, maxDetections);
        timing_.outline += Ms(to);
    }
    frameColour_.release();
    return found;
}

std::vector<Detection> TargetDetector::DetectByOutline(const cv::Mat& frameGrey,
                                                       const CameraIntrinsics& camera,
                                                       const std::vector<bool>& allowed,
                                                       const std::vector<Quad>& exclude,
                                                       std::size_t maxDetections) {
    std::vector<Detection> found;
    const auto quads = OutlineFinder::Find(frameGrey, options_.outlineMinArea,
                                           static_cast<std::size_t>(options_.outlineQuads));
    if (quads.empty()) return found;
    const double scale = std::min(1.0, kRankLongSide / std::max(frameGrey.cols, frameGrey.rows));
    cv::Mat small;
    cv::resize(frameGrey, small, {}, scale, scale, cv::INTER_AREA);
    cv::GaussianBlur(small, small, {0, 0}, 0.7);
    const cv::Matx33d fullToSmall(static_cast<double>(small.cols) / frameGrey.cols, 0, 0, 0,
                                  static_cast<double>(small.rows) / frameGrey.rows, 0, 0, 0, 1);
    const cv::Matx33d gridToSheet = TargetGeometry::ImageToSheet({kThumb, kThumb});

    struct Candidate {
        double score;
        std::size_t target;
        cv::Matx33d homography;
    };
    std::vector<Candidate> candidates;
    for (const Quad& q : quads) {
        for (std::size_t s = 0; s < outlines_.shapes.size(); ++s) {
            const Quad& shape = outlines_.shapes[s];
            for (int turn = 0; turn < 4; ++turn) {
                std::vector<cv::Point2f> from(shape.begin(), shape.end()), to;
                for (int i = 0; i < 4; ++i) to.push_back(q[static_cast<std::size_t>((i + turn) % 4)]);
                const cv::Matx33d h(cv::getPerspectiveTransform(from, to));
                if (!QuadCheck::IsPlausible(TargetGeometry::ProjectCorners(h), frameGrey.size(), options_))
                    continue;
                const cv::Point2f centre = TargetGeometry::Apply(h, {0.5f, 0.5f});
                bool hidden = false;
                for (const auto& e : exclude) hidden = hidden || Inside(e, centre);
                if (hidden) continue;
                cv::Mat inside;
                cv::warpPerspective(small, inside, cv::Mat(fullToSmall * h * gridToSheet), {kThumb, kThumb},
                                    cv::INTER_LINEAR | cv::WARP_INVERSE_MAP, cv::BORDER_REPLICATE);
                for (std::size_t t = 0; t < targets_.size(); ++t) {
                    if (!allowed[t] || outlines_.thumbs[t].empty()) continue;
                    const auto& own = outlines_.targetShapes[t];
                    if (std::find(own.begin(), own.end(), s) == own.end()) continue;
                    const cv::Mat seen = Normalised(inside, outlines_.thumbWeights[t]);
                    if (seen.empty()) continue;
                    const double score = seen.dot(outlines_.thumbs[t]);
                    if (score >= options_.outlineMinScore) candidates.push_back({score, t, h});
                }
            }
        }
    }
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const Candidate& a, const Candidate& b) { return a.score > b.score; });
    int tried = 0;
    std::vector<bool> done(targets_.size(), false);
    std::vector<cv::Mat> softenings(targets_.size());
    for (const auto& c : candidates) {
        if (found.size() >= maxDetections || tried >= options_.outlineCandidates) break;
        if (done[c.target]) continue;
        const double e = QuadCheck::PoseError(TargetGeometry::ProjectCorners(c.homography),
                                              targets_[c.target]->Reference().printedSize, camera);
        if (e < 0 || e > options_.outlineMaxPoseError) continue;
        const cv::Point2f centre = TargetGeometry::Apply(c.homography, {0.5f, 0.5f});
        bool taken = false;
        for (const auto& d : found)
            taken = taken || Inside(TargetGeometry::ProjectCorners(d.alignment.homography), centre);
        if (taken) continue;
        ++tried;
        stages_[c.target] = std::max(stages_[c.target], Stage::Fitted);
        // An outline's corners are a few pixels off at best, and more on a blurred or steep view.
        const auto near = SheetAligner::Approach(frameGrey, *targets_[c.target], c.homography);
        if (!near) continue;
        auto a = Verify(frameGrey, camera, c.target, *near, exclude, found, true, &softenings[c.target]);
        if (!a) continue;
        done[c.target] = true;
        found.push_back({c.target, *a, 0, 0});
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
        // The library's newer robust fit (early rejection of poor models, local refinement): the same
        // fits as plain RANSAC on the sweeps for about a quarter less of the detection's time.
        const cv::Mat h = cv::findHomography(v.sheet, v.frame, cv::USAC_DEFAULT, options_.ransacThreshold,
                                             inlier, 2000, 0.995);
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

    for (const auto& r : rough) {
        if (found.size() >= maxDetections) break;
        auto a = Verify(frameGrey, camera, r.target, r.homography, exclude, found, false);
        if (a) found.push_back({r.target, *a, r.matches, r.inliers});
    }
    timing_.verification += Ms(tv);
    return found;
}

std::optional<Alignment> TargetDetector::Verify(const cv::Mat& frameGrey, const CameraIntrinsics& camera,
                                                std::size_t target, const cv::Matx33d& homography,
                                                const std::vector<Quad>& exclude,
                                                const std::vector<Detection>& found, bool fromOutline,
                                                cv::Mat* knownSoftening) {
    const cv::Size frameSize = frameGrey.size();
    if (!QuadCheck::IsPlausible(TargetGeometry::ProjectCorners(homography), frameSize, options_))
        return std::nullopt;
    // A sheet lies beside another, not inside it: a fit whose middle falls on a sheet already found
    // or followed is not worth aligning.
    auto onAnother = [&](const cv::Matx33d& h) {
        const cv::Point2f centre = TargetGeometry::Apply(h, {0.5f, 0.5f});
        for (const auto& d : found) {
            if (Inside(TargetGeometry::ProjectCorners(d.alignment.homography), centre)) return true;
        }
        for (const auto& q : exclude) {
            if (Inside(q, centre)) return true;
        }
        return false;
    };
    if (onAnother(homography)) return std::nullopt;
    auto raise = [&](Stage s) { stages_[target] = std::max(stages_[target], s); };
    raise(Stage::Plausible);
    const TargetModel& model = *targets_[target];
    // Two passes: the first corrects the rough fit, the second starts close enough to be exact.
    // A first pass that moved the sheet's corners by under a pixel started that close already:
    // the second then moved them a tenth of a pixel at most, for a tenth of the detection's time.
    auto first = SheetAligner::Align(frameGrey, model, homography, options_);
    cv::Mat softening;
    if (!first && fromOutline) {
        // Outlines are found where features are not, mostly in blurred or smeared frames, which
        // compare with a reference blurred as much.
        if (knownSoftening && !knownSoftening->empty()) {
            softening = *knownSoftening;
        } else {
            softening = SheetAligner::Softening(frameGrey, model, homography);
            if (knownSoftening) *knownSoftening = softening;
        }
        if (!softening.empty())
            first = SheetAligner::Align(frameGrey, model, homography, options_, softening);
    }
    if (!first) return std::nullopt;
    const auto second = SameQuad(TargetGeometry::ProjectCorners(homography),
                                 TargetGeometry::ProjectCorners(first->homography), 1.0)
                            ? std::nullopt
                            : SheetAligner::Align(frameGrey, model, first->homography, options_, softening);
    const Alignment& a = second ? *second : *first;
    raise(Stage::Aligned);
    if (a.distinctPoints < options_.minDistinctPoints) return std::nullopt;
    raise(Stage::Distinct);
    const Quad quad = TargetGeometry::ProjectCorners(a.homography);
    if (!QuadCheck::IsPlausible(quad, frameSize, options_)) return std::nullopt;
    if (options_.maxPoseError > 0) {
        const double e = QuadCheck::PoseError(quad, model.Reference().printedSize, camera);
        if (e < 0 || e > options_.maxPoseError) return std::nullopt;
    }
    raise(Stage::Posed);
    if (options_.printCheck) {
        auto print = PrintCheck::Compare(frameGrey, model, a.homography, 256, {}, a.bend, frameColour_);
        // Where little agrees the frame is soft: blurred, or smeared, which keeps lines along the
        // smear and wipes those across it, as no defocus of the reference does. A look-alike's
        // other drawing then shows too few lines to contradict, so the verdict is the reference's
        // softened or smeared as the frame is: it must contradict nowhere a child colours and
        // hardly anywhere else, or agree nearly everywhere (a look-alike's other drawing keeps a
        // fifth of the cells or more from agreeing).
        if (2 * print.agreeing < print.cells) {
            if (softening.empty()) softening = SheetAligner::Softening(frameGrey, model, a.homography);
            if (!softening.empty()) {
                print =
                    PrintCheck::Compare(frameGrey, model, a.homography, 256, softening, a.bend, frameColour_);
                const bool clean = print.contradicting <= 1 && print.colourableContradicting == 0;
                const bool nearlyAll = 10 * print.agreeing >= 9 * print.cells && print.contradicting <= 2;
                if (!clean && !nearlyAll) return std::nullopt;
            }
        }
        if (!PrintCheck::Agrees(print)) return std::nullopt;
        // An outline brings no evidence of its own that this is the target: the print must show
        // over much of the sheet, and nowhere contradict it.
        if (fromOutline && (print.cells < options_.outlineMinPrintCells || 4 * print.agreeing < print.cells ||
                            print.contradicting > options_.outlineMaxContradicting))
            return std::nullopt;
    }
    raise(Stage::Printed);
    if (onAnother(a.homography)) return std::nullopt;
    raise(Stage::Accepted);
    return a;
}

}  // namespace platform::ar
