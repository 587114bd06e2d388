#pragma once

#include <memory>
#include <opencv2/core.hpp>
#include <vector>

#include "platform/ar/DataSet.h"
#include "platform/ar/ImageTracker.h"

namespace platform::ar {

// The scene's image-target tracker: it owns the datasets made through it and, while started,
// follows the targets of the active ones in the camera frames that CameraDevice hands it once per
// frame. After each frame every target object whose status really changed tells its handlers, and
// found targets are moved to their pose. Stopping freezes statuses and poses and reports nothing.
// The feature search for missing targets runs on the thread pool, so a frame never waits for it;
// its result lands with the first camera frame after it finished (tests step frames after
// ThreadPool::WaitIdle() to get it deterministically). Starting, stopping and releasing datasets
// are safe while a search runs; its result is then dropped.
// Main thread only; reached through TrackerManager.
class ObjectTracker {
  public:
    ObjectTracker();
    ~ObjectTracker();
    ObjectTracker(const ObjectTracker&) = delete;
    ObjectTracker& operator=(const ObjectTracker&) = delete;

    DataSet* CreateDataSet();
    // Deactivates it first; with destroyTrackables its target objects go too.
    bool DestroyDataSet(DataSet* dataSet, bool destroyTrackables);
    // False for a dataset of another tracker, one not loaded, or one of a name already active.
    bool ActivateDataSet(DataSet* dataSet);
    bool DeactivateDataSet(DataSet* dataSet);
    std::vector<DataSet*> GetActiveDataSets() const;
    std::vector<DataSet*> GetDataSets() const;

    bool Start();
    void Stop();
    bool IsActive() const { return engine_.IsRunning(); }

    void SetMaxSimultaneousImageTargets(int count) { engine_.SetMaxSimultaneousTargets(count); }

    // A search is under way on the thread pool.
    bool Searching() const { return engine_.Searching(); }
    // Test hook: searches run inside the frame that asked for them and land at once. A frame-loop
    // reset turns it off again.
    static void SetInlineSearch(bool inlineSearch);
    int MaxSimultaneousImageTargets() const { return engine_.MaxSimultaneousTargets(); }

    // One camera frame (BGR) with the camera's intrinsics. Does nothing while stopped.
    void ProcessFrame(const cv::Mat& frame, const CameraIntrinsics& camera);

    const ImageTracker& Engine() const { return engine_; }

  private:
    bool Owns(const DataSet* dataSet) const;
    ImageTargetBehaviour* TargetObject(const TargetResult& result) const;

    ImageTracker engine_;
    std::vector<std::unique_ptr<DataSet>> dataSets_;
};

}  // namespace platform::ar
