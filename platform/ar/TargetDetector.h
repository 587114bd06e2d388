#pragma once

#include <map>
#include <memory>
#include <opencv2/core.hpp>
#include <optional>
#include <vector>

#include "platform/ar/CameraIntrinsics.h"
#include "platform/ar/DescriptorIndex.h"
#include "platform/ar/FeatureExtractor.h"
#include "platform/ar/SheetAligner.h"
#include "platform/ar/TargetGeometry.h"
#include "platform/ar/TargetModel.h"
#include "platform/ar/TrackerOptions.h"

namespace platform::ar {

struct Detection {
    std::size_t target = 0;  // index into the detector's targets
    Alignment alignment;     // verified fit in full-frame pixels
    int matches = 0;         // feature matches that voted for the target
    int inliers = 0;         // of those, consistent with the rough fit
};

// Finds targets in a frame by their features: descriptor matching with a ratio test against all
// candidates at once, a robust homography per target, then verification (plausible quadrilateral,
// alignment of the reference picture, pose consistency) so that clutter or another sheet is never
// taken for a target. When features find nothing, the outlines in the frame (a sheet, a printed
// frame) are tried as the target's own outlines in each of their four turns, through the same
// verification.
class TargetDetector {
  public:
    explicit TargetDetector(const TrackerOptions& options);

    // The targets to look for; builds the search index of their reference features.
    void SetTargets(std::vector<const TargetModel*> targets);
    const std::vector<const TargetModel*>& Targets() const { return targets_; }

    // Looks for the targets with `allowed[i]` set (all when empty). `exclude`: quadrilaterals
    // (full-frame pixels) of targets already followed; features there are ignored. Detections come
    // strongest first. `frameColour`: the frame in BGR or BGRA when it has colour, for the print
    // check to tell a child's colouring from printed lines.
    std::vector<Detection> Detect(const cv::Mat& frameGrey, const CameraIntrinsics& camera,
                                  const std::vector<bool>& allowed, const std::vector<Quad>& exclude,
                                  std::size_t maxDetections, const cv::Mat& frameColour = cv::Mat());

    // Time split of the last Detect, for measurements (milliseconds).
    struct Timing {
        double features = 0, matching = 0, verification = 0, outline = 0;
    };
    const Timing& LastTiming() const { return timing_; }

    // How far each target got in the last Detect, for tuning.
    enum class Stage { None, Voted, Fitted, Plausible, Aligned, Distinct, Posed, Printed, Accepted };
    const std::vector<Stage>& LastStages() const { return stages_; }
    // Votes (matches that passed the ratio test) per target in the last Detect.
    const std::vector<int>& LastVotes() const { return votes_; }

  private:
    // Targets that share feature settings share one extractor and one index.
    struct Group {
        FeatureSettings settings;
        std::unique_ptr<FeatureExtractor> extractor;
        std::vector<std::size_t> targets;
        DescriptorIndex index;
        std::vector<cv::Point2f> points;  // sheet coordinates of the index rows
    };

    std::vector<Detection> DetectAt(const cv::Mat& frameGrey, const CameraIntrinsics& camera,
                                    const std::vector<bool>& allowed, const std::vector<Quad>& exclude,
                                    std::size_t maxDetections, int longSide);

    std::vector<Detection> DetectByOutline(const cv::Mat& frameGrey, const CameraIntrinsics& camera,
                                           const std::vector<bool>& allowed, const std::vector<Quad>& exclude,
                                           std::size_t maxDetections);
    // The checks every candidate fit passes before it is taken; `fromOutline` asks for the
    // evidence an outline lacks (blur-matched alignment, print shown in enough of the sheet);
    // `softening` keeps the frame's blur as estimated for the target across its candidates.
    std::optional<Alignment> Verify(const cv::Mat& frameGrey, const CameraIntrinsics& camera,
                                    std::size_t target, const cv::Matx33d& homography,
                                    const std::vector<Quad>& exclude, const std::vector<Detection>& found,
                                    bool fromOutline, cv::Mat* softening = nullptr);

    // Outlines of the targets in sheet coordinates (the sheet itself, a printed frame), shared by
    // the targets that have them, and a small picture of each target for ranking outline fits.
    struct Outlines {
        std::vector<Quad> shapes;
        std::vector<std::vector<std::size_t>> targetShapes;  // per target, indices into shapes
        std::vector<cv::Mat> thumbs, thumbWeights;           // per target
    };

    TrackerOptions options_;
    std::vector<const TargetModel*> targets_;
    Outlines outlines_;
    std::vector<Group> groups_;
    cv::Mat frameColour_;  // of the Detect in progress, for the print check; empty for grey only
    Timing timing_;
    std::vector<Stage> stages_;
    std::vector<int> votes_;
};

}  // namespace platform::ar
