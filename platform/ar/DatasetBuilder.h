#pragma once

#include <opencv2/core.hpp>
#include <string>
#include <vector>

#include "platform/ar/Dataset.h"
#include "platform/ar/FeatureExtractor.h"
#include "platform/ar/TargetReference.h"

namespace platform::ar {

// The defaults are the settings chosen by measurement (tools/track: track-sweep).
struct DatasetBuildOptions {
    FeatureSettings features{FeatureKind::Orb, 600, 0};  // per view
    int referenceSide = 640;                             // longer side of the stored reference picture
    std::vector<int> viewSides{640, 320};                // longer sides of the views features are taken from
    // Extra views foreshortened by cos(tilt) along `tiltDirections` directions, for pages seen at a
    // slant.
    std::vector<double> tiltDegrees{55};
    int tiltDirections = 12;
    // Extra views blurred by these sigmas (view pixels), for out-of-focus or moving cameras.
    std::vector<double> blurSigmas{2.5, 5};
    // Selection: the `keepPerTarget` features found most often in `trainingViews` simulated views
    // (0: keep every feature). Sides are the sheet's longer side in the views, in pixels of the
    // image the tracker detects on.
    int trainingViews = 24;
    int keepPerTarget = 1000;
    int trainingMinSide = 300;
    int trainingMaxSide = 900;
    double trainingMaxTilt = 60;
    double trainingMaxBlur = 4;
};

// Makes the reference data of image targets from their pictures.
class DatasetBuilder {
  public:
    explicit DatasetBuilder(DatasetBuildOptions options = {});

    // `image` is BGR or grey. `mask` (optional) marks the print as TargetReference::kDistinct,
    // kShared or 0 (changes in use); without it the whole picture is distinct print. Throws
    // std::invalid_argument for a picture with too little texture to be found.
    TargetReference Build(const std::string& name, const cv::Mat& image, cv::Size2f printedSize,
                          const cv::Mat& mask = {}) const;

    const DatasetBuildOptions& Options() const { return options_; }

  private:
    DatasetBuildOptions options_;
};

}  // namespace platform::ar
