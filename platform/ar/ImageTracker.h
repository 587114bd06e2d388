#pragma once

#include <cstdint>
#include <memory>
#include <opencv2/core.hpp>
#include <string>
#include <vector>

#include "platform/ar/CameraIntrinsics.h"
#include "platform/ar/Dataset.h"
#include "platform/ar/TargetDetector.h"
#include "platform/ar/TargetGeometry.h"
#include "platform/ar/TargetModel.h"
#include "platform/ar/TargetPose.h"
#include "platform/ar/TrackerOptions.h"
#include "platform/ar/TrackingStatus.h"
#include "platform/rx/Observable.h"

namespace platform::ar {

// What the tracker reports of one target of an active dataset after a frame.
struct TargetResult {
    std::string dataset;
    std::string name;
    cv::Size2f printedSize;
    TrackingStatus status = TrackingStatus::NoPose;
    bool hasPose = false;  // true while found (held during ExtendedTracked) and while Limited
    TargetPose pose;       // OpenCV camera coordinates, see TargetPose
    Quad corners{};        // the sheet's corners in frame pixels, image order
    int points = 0;        // points the current fit rests on
};

struct StatusChange {
    std::size_t target = 0;  // index into Targets()
    std::string dataset;
    std::string name;
    TrackingStatus from = TrackingStatus::NoPose;
    TrackingStatus to = TrackingStatus::NoPose;
};

// Finds and follows the image targets of its active datasets in camera frames. Call ProcessFrame
// once per frame on one thread; it detects by features when a target is missing (not on every
// frame while targets are followed), follows found targets by optical flow in between and
// re-aligns them against their reference picture now and then, and holds a lost target's pose for
// a few frames before reporting it lost.
// With TrackerOptions::searchInBackground the feature search runs on the thread pool, one at a
// time, on a copy of its frame and a snapshot of the targets; its result lands in the first
// ProcessFrame after it finished and is dropped when it is stale: the tracker was stopped, the
// frame size changed or the target's dataset was deactivated since, or the target already has a
// pose from a newer frame. The tracker may be destroyed while a search runs.
class ImageTracker {
  public:
    explicit ImageTracker(TrackerOptions options = {});
    ~ImageTracker();
    ImageTracker(const ImageTracker&) = delete;
    ImageTracker& operator=(const ImageTracker&) = delete;

    // Frames of another size use these intrinsics scaled to that size. Without any, a 60 degree
    // horizontal field of view is assumed.
    void SetIntrinsics(const CameraIntrinsics& camera);
    const CameraIntrinsics& Intrinsics() const { return camera_; }

    // Activating a dataset adds its targets (NoPose) at the end of Targets(); false if one of that
    // name is already active. Deactivating drops them; found ones are reported lost.
    bool Activate(std::shared_ptr<const Dataset> dataset);
    std::vector<StatusChange> Deactivate(const std::string& datasetName);
    std::vector<std::string> ActiveDatasets() const;

    // A stopped tracker ignores frames. Stopping reports every found or limited target as NoPose.
    void Start();
    std::vector<StatusChange> Stop();
    bool IsRunning() const { return running_; }

    void SetMaxSimultaneousTargets(int count);
    void SetSearchInBackground(bool background) { options_.searchInBackground = background; }
    // A search is under way on the thread pool.
    bool Searching() const;
    int MaxSimultaneousTargets() const { return options_.maxSimultaneous; }

    // Processes one frame (8-bit grey, BGR or BGRA, any row stride). Gives the status changes of
    // this frame only: a target whose status stays the same is not reported. A frame of another
    // kind, or smaller than 32 pixels a side or larger than 2^24 pixels, is ignored with a warning.
    std::vector<StatusChange> ProcessFrame(const cv::Mat& frame);
    // Why ProcessFrame would ignore a (non-empty) frame; empty when it takes it.
    static std::string FrameProblem(const cv::Mat& frame);

    const std::vector<TargetResult>& Targets() const { return results_; }
    const TargetResult* Find(const std::string& name) const;

    // Every change, as it is returned by ProcessFrame, Stop and Deactivate.
    rx::Observable<StatusChange> OnStatusChanged() const { return changed_.AsObservable(); }

    // What the last frame did, for measurements.
    struct FrameStats {
        bool detected = false;  // detection ran
        int tracked = 0;        // targets followed by optical flow
        TargetDetector::Timing detection;
    };
    const FrameStats& LastFrame() const { return stats_; }
    const TrackerOptions& Options() const { return options_; }

  private:
    struct State;
    struct Searcher;
    struct Search;

    void Track(const std::vector<cv::Mat>& pyramid, const cv::Mat& grey);
    void Realign(const cv::Mat& grey);
    void Detect(const cv::Mat& grey, const cv::Mat& frame);
    void Land(Search& search);
    void Settle(State& s, const cv::Matx33d& homography, const Quad& corners,
                std::vector<cv::Point2f> framePoints, std::vector<cv::Point2f> sheetPoints);
    void Lose(State& s);
    void Publish(std::vector<StatusChange>& changes);
    void RebuildIndex();
    CameraIntrinsics CameraFor(cv::Size size);

    TrackerOptions options_;
    CameraIntrinsics camera_;
    bool warnedIntrinsics_ = false;
    std::string frameProblem_;  // why the last frame was ignored
    std::string searchFailure_;  // why the last search failed, warned once while it lasts
    bool running_ = false;
    std::vector<std::shared_ptr<const Dataset>> datasets_;
    std::vector<std::shared_ptr<const TargetModel>> models_;
    std::vector<State> states_;
    std::vector<TargetResult> results_;
    std::shared_ptr<Searcher> searcher_;       // rebuilt when the targets change; searches keep theirs
    std::shared_ptr<Search> inFlight_;         // the search on the thread pool, if any
    std::uint64_t frameSerial_ = 0;            // frames processed
    std::uint64_t epoch_ = 0;                  // changes whenever a running search's result goes stale
    cv::Mat trackGrey_;                        // this frame at the tracking scale
    std::vector<cv::Mat> previous_, pyramid_;  // optical-flow pyramids of the last and this frame
    bool hasPrevious_ = false;
    double trackScale_ = 1.0;  // tracking image pixels per frame pixel
    cv::Size frameSize_;
    CameraIntrinsics frameCamera_;
    int framesSinceDetection_ = 1 << 20;
    FrameStats stats_;
    rx::Subject<StatusChange> changed_;
};

}  // namespace platform::ar
