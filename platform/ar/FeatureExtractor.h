#pragma once

#include <cstdint>
#include <opencv2/core.hpp>
#include <opencv2/features2d.hpp>
#include <optional>
#include <string_view>
#include <vector>

namespace platform::ar {

// The numbers are stored in dataset files; never reuse one.
enum class FeatureKind : std::uint32_t { Orb = 1, Akaze = 2, Brisk = 3, Sift = 4 };

std::string_view ToString(FeatureKind kind);
std::optional<FeatureKind> ParseFeatureKind(std::string_view text);

struct FeatureSettings {
    FeatureKind kind = FeatureKind::Orb;
    int maxFeatures = 600;  // strongest kept per image, spread over the image
    float threshold = 0;    // detector threshold; 0 takes the kind's own default

    bool operator==(const FeatureSettings&) const = default;
};

// Keypoints and descriptors of one kind. Datasets and frames must use the same settings.
class FeatureExtractor {
  public:
    explicit FeatureExtractor(const FeatureSettings& settings);

    // `mask` (optional, 8-bit) keeps keypoints where it is nonzero.
    void Extract(const cv::Mat& grey, const cv::Mat& mask, std::vector<cv::KeyPoint>& keypoints,
                 cv::Mat& descriptors) const;
    int NormType() const;
    const FeatureSettings& Settings() const { return settings_; }
    // Default descriptor-distance ceiling for a match to count at all.
    float MaxDistance() const;

  private:
    void ExtractOrb(const cv::Mat& grey, const cv::Mat& mask, std::vector<cv::KeyPoint>& keypoints,
                    cv::Mat& descriptors) const;

    FeatureSettings settings_;
    cv::Ptr<cv::Feature2D> detector_;
    // ORB, one scale each: the scale pyramid built once serves detection and description (the
    // library's own detector and describer each built it anew), for the same keypoints and bits.
    std::vector<cv::Ptr<cv::ORB>> orbLevels_;
};

}  // namespace platform::ar
