#include "platform/ar/FeatureExtractor.h"

#include <algorithm>
#include <cmath>
#include <opencv2/imgproc.hpp>

namespace platform::ar {

std::string_view ToString(FeatureKind kind) {
    switch (kind) {
        case FeatureKind::Orb:
            return "orb";
        case FeatureKind::Akaze:
            return "akaze";
        case FeatureKind::Brisk:
            return "brisk";
        case FeatureKind::Sift:
            return "sift";
    }
    return "unknown";
}

std::optional<FeatureKind> ParseFeatureKind(std::string_view text) {
    for (auto k : {FeatureKind::Orb, FeatureKind::Akaze, FeatureKind::Brisk, FeatureKind::Sift}) {
        if (ToString(k) == text) return k;
    }
    return std::nullopt;
}

namespace {

constexpr float kOrbScaleStep = 1.2f;
constexpr int kOrbLevels = 8;
constexpr int kOrbPatch = 31;  // also the border kept free of keypoints

// Scale of a pyramid level, computed as the library's ORB computes it (the same sizes and keypoint
// positions to the bit).
float OrbScale(int level) {
    return static_cast<float>(std::pow(static_cast<double>(kOrbScaleStep), static_cast<double>(level)));
}

// The library's share of the keypoint budget per level: a geometric series over the levels.
std::vector<int> OrbLevelBudgets(int total) {
    std::vector<int> budgets(kOrbLevels);
    const double step = static_cast<double>(kOrbScaleStep);
    const float factor = static_cast<float>(1.0 / step);
    float perLevel = static_cast<float>(total) * (1 - factor) /
                     (1 - static_cast<float>(std::pow(static_cast<double>(factor), kOrbLevels)));
    int sum = 0;
    for (int level = 0; level < kOrbLevels - 1; ++level) {
        budgets[static_cast<std::size_t>(level)] = cvRound(perLevel);
        sum += budgets[static_cast<std::size_t>(level)];
        perLevel *= factor;
    }
    budgets.back() = std::max(total - sum, 0);
    return budgets;
}

}  // namespace

FeatureExtractor::FeatureExtractor(const FeatureSettings& settings) : settings_(settings) {
    const float t = settings.threshold;
    switch (settings.kind) {
        case FeatureKind::Orb: {
            // Detect generously; the spread step below keeps the best.
            const int fast = t > 0 ? static_cast<int>(t) : 12;
            detector_ = cv::ORB::create(settings.maxFeatures * 2, kOrbScaleStep, kOrbLevels, kOrbPatch, 0, 2,
                                        cv::ORB::HARRIS_SCORE, kOrbPatch, fast);
            for (int budget : OrbLevelBudgets(settings.maxFeatures * 2)) {
                orbLevels_.push_back(cv::ORB::create(budget, kOrbScaleStep, 1, kOrbPatch, 0, 2,
                                                     cv::ORB::HARRIS_SCORE, kOrbPatch, fast));
            }
            break;
        }
        case FeatureKind::Akaze:
            detector_ = cv::AKAZE::create(cv::AKAZE::DESCRIPTOR_MLDB, 0, 3, t > 0 ? t : 0.0008f, 4, 4,
                                          cv::KAZE::DIFF_PM_G2);
            break;
        case FeatureKind::Brisk:
            detector_ = cv::BRISK::create(t > 0 ? static_cast<int>(t) : 25, 3, 1.0f);
            break;
        case FeatureKind::Sift:
            // 8-bit descriptors
            detector_ = cv::SIFT::create(settings.maxFeatures * 2, 3, t > 0 ? t : 0.03, 10, 1.6, CV_32F);
            break;
    }
}

int FeatureExtractor::NormType() const {
    return settings_.kind == FeatureKind::Sift ? cv::NORM_L2 : cv::NORM_HAMMING;
}

float FeatureExtractor::MaxDistance() const {
    switch (settings_.kind) {
        case FeatureKind::Orb:
            return 80;  // of 256 bits
        case FeatureKind::Akaze:
            return 150;  // of 486 bits
        case FeatureKind::Brisk:
            return 160;  // of 512 bits
        case FeatureKind::Sift:
            return 350;
    }
    return 0;
}

namespace {

// Keeps the strongest keypoints but gives every part of the image a share, so that one busy corner
// of a sheet cannot take the whole budget.
void KeepSpread(std::vector<cv::KeyPoint>& keypoints, cv::Size size, int budget) {
    if (static_cast<int>(keypoints.size()) <= budget) return;
    constexpr int kCells = 8;
    std::stable_sort(keypoints.begin(), keypoints.end(),
                     [](const cv::KeyPoint& a, const cv::KeyPoint& b) { return a.response > b.response; });
    const int perCell = std::max(1, budget / (kCells * kCells));
    std::vector<int> used(kCells * kCells, 0);
    std::vector<cv::KeyPoint> kept, rest;
    kept.reserve(budget);
    for (const auto& k : keypoints) {
        const int cx = std::clamp(static_cast<int>(k.pt.x * kCells / std::max(1, size.width)), 0, kCells - 1);
        const int cy =
            std::clamp(static_cast<int>(k.pt.y * kCells / std::max(1, size.height)), 0, kCells - 1);
        int& n = used[cy * kCells + cx];
        if (n < perCell) {
            ++n;
            kept.push_back(k);
        } else {
            rest.push_back(k);
        }
    }
    for (const auto& k : rest) {
        if (static_cast<int>(kept.size()) >= budget) break;
        kept.push_back(k);
    }
    keypoints = std::move(kept);
}

}  // namespace

void FeatureExtractor::Extract(const cv::Mat& grey, const cv::Mat& mask, std::vector<cv::KeyPoint>& keypoints,
                               cv::Mat& descriptors) const {
    keypoints.clear();
    descriptors.release();
    if (grey.empty()) return;
    if (!orbLevels_.empty() && grey.type() == CV_8UC1) {
        ExtractOrb(grey, mask, keypoints, descriptors);
        return;
    }
    detector_->detect(grey, keypoints, mask);
    KeepSpread(keypoints, grey.size(), settings_.maxFeatures);
    if (keypoints.empty()) return;
    detector_->compute(grey, keypoints, descriptors);
}

// What the library's ORB gives for a detection, the spread step, then a description of the kept
// keypoints, without building the pyramid twice: each level is resized from the one above exactly
// as the library does, then detected and described at that one scale.
void FeatureExtractor::ExtractOrb(const cv::Mat& grey, const cv::Mat& mask,
                                  std::vector<cv::KeyPoint>& keypoints, cv::Mat& descriptors) const {
    const int levels = static_cast<int>(orbLevels_.size());
    std::vector<cv::Mat> pyramid(static_cast<std::size_t>(levels)), masks;
    pyramid[0] = grey;
    if (!mask.empty()) {
        masks.resize(pyramid.size());
        masks[0] = mask;
    }
    std::vector<float> scales(pyramid.size());
    std::vector<cv::KeyPoint> found;
    for (int level = 0; level < levels; ++level) {
        const auto l = static_cast<std::size_t>(level);
        scales[l] = OrbScale(level);
        if (level > 0) {
            const float inverse = 1.0f / scales[l];
            const cv::Size size(cvRound(static_cast<float>(grey.cols) * inverse),
                                cvRound(static_cast<float>(grey.rows) * inverse));
            if (size.area() == 0) break;
            cv::resize(pyramid[l - 1], pyramid[l], size, 0, 0, cv::INTER_LINEAR_EXACT);
            if (!masks.empty()) {
                // As the library does: the mask is resized as it came (any nonzero value keeps a
                // keypoint at full scale), and smaller scales keep only where it was 255.
                cv::resize(masks[l - 1], masks[l], size, 0, 0, cv::INTER_LINEAR_EXACT);
                cv::threshold(masks[l], masks[l], 254, 0, cv::THRESH_TOZERO);
            }
        }
        orbLevels_[l]->detect(pyramid[l], found, masks.empty() ? cv::Mat() : masks[l]);
        for (auto& k : found) {
            k.octave = level;
            k.size = static_cast<float>(kOrbPatch) * scales[l];
            k.pt *= scales[l];
        }
        keypoints.insert(keypoints.end(), found.begin(), found.end());
    }
    KeepSpread(keypoints, grey.size(), settings_.maxFeatures);
    if (keypoints.empty()) return;

    // Described level by level, which is also the order the library gives them in.
    std::stable_sort(keypoints.begin(), keypoints.end(),
                     [](const cv::KeyPoint& a, const cv::KeyPoint& b) { return a.octave < b.octave; });
    descriptors.create(static_cast<int>(keypoints.size()), orbLevels_[0]->descriptorSize(), CV_8U);
    std::size_t first = 0;
    while (first < keypoints.size()) {
        const int level = keypoints[first].octave;
        const auto l = static_cast<std::size_t>(level);
        std::size_t end = first;
        std::vector<cv::KeyPoint> atLevel;
        for (; end < keypoints.size() && keypoints[end].octave == level; ++end) {
            // Detected on whole pixels of the level: rounding undoes the scaling.
            cv::KeyPoint k = keypoints[end];
            k.pt = cv::Point2f(static_cast<float>(cvRound(k.pt.x / scales[l])),
                               static_cast<float>(cvRound(k.pt.y / scales[l])));
            k.octave = 0;
            atLevel.push_back(k);
        }
        cv::Mat d;
        orbLevels_[l]->compute(pyramid[l], atLevel, d);
        // The level's detection kept its keypoints clear of the border the describer needs.
        CV_Assert(d.rows == static_cast<int>(end - first));
        d.copyTo(descriptors.rowRange(static_cast<int>(first), static_cast<int>(end)));
        first = end;
    }
}

}  // namespace platform::ar
