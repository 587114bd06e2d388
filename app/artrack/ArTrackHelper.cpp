/*
 * Gives the scenes static switches for the object tracker and the AR camera. Starting, stopping
 * and querying the tracker first checks that the AR runtime has started, while the camera calls go
 * through one lookup of the component in the scene.
 */
#include "app/artrack/ArTrackHelper.h"

#include "platform/ar/ArCamera.h"
#include "platform/ar/ArRuntime.h"
#include "platform/ar/TrackerManager.h"
#include "platform/engine/GameObject.h"

namespace zorp::ArTrack {
namespace {

// Looks the camera up on each call, so no pointer is kept that could outlive its scene.
void EnableArCamera(bool enabled) {
    auto* camera = platform::engine::FindObjectOfType<platform::ar::ArCamera>(true);
    if (camera) camera->SetEnabled(enabled);
}

}  // namespace

void ArTrackHelper::StartTracker() {
    if (!platform::ar::ArRuntime::IsStarted()) return;
    platform::ar::TrackerManager::GetObjectTracker().Start();
}

void ArTrackHelper::StopTracker() {
    if (!platform::ar::ArRuntime::IsStarted()) return;
    platform::ar::TrackerManager::GetObjectTracker().Stop();
}

bool ArTrackHelper::IsTrackerRunning() {
    // The && keeps the tracker from being asked for before the runtime has started.
    return platform::ar::ArRuntime::IsStarted() &&
           platform::ar::TrackerManager::GetObjectTracker().IsActive();
}

void ArTrackHelper::StartCameraDevice() {
    EnableArCamera(true);
}

void ArTrackHelper::StopCameraDevice() {
    EnableArCamera(false);
}

void ArTrackHelper::SetMaxSimultaneousImageTargets(int value) {
    platform::ar::TrackerManager::GetObjectTracker().SetMaxSimultaneousImageTargets(value);
}

}  // namespace zorp::ArTrack
