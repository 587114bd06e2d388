#pragma once

namespace zorp::ArTrack {

// Starts and stops the object tracker and the AR camera for the scene presenters.
class ArTrackHelper {
  public:
    ArTrackHelper() = delete;

    // Both do nothing while the AR runtime has not started.
    static void StartTracker();
    static void StopTracker();
    // False while the AR runtime has not started.
    static bool IsTrackerRunning();
    // Enable or disable the AR camera component, which starts or stops the camera image and all
    // tracking. Nothing happens without an AR camera in the scene.
    static void StartCameraDevice();
    static void StopCameraDevice();
    static void SetMaxSimultaneousImageTargets(int value);
};

}  // namespace zorp::ArTrack
