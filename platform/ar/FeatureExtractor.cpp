#include "platform/ar/FeatureExtractor.h"

#include <algorithm>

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

FeatureExtractor::FeatureExtractor(const FeatureSettings& settings) : settings_(settings) {
    const float t = settings.threshold;
    switch (settings.kind) {
        case FeatureKind::Orb:
            // Detect generously; the spread step below keeps the best.
            detector_ = cv::ORB::create(settings.maxFeatures * 2, 1.2f, 8, 31, 0, 2, cv::ORB::HARRIS_SCORE,
                                        31, t > 0 ? static_cast<int>(t) : 12);
            break;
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
    detector_->detect(grey, keypoints, mask);
    KeepSpread(keypoints, grey.size(), settings_.maxFeatures);
    if (keypoints.empty()) return;
    detector_->compute(grey, keypoints, descriptors);
}

}  // namespace platform::ar
