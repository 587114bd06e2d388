#pragma once

#include <glm/vec2.hpp>
#include <string>
#include <vector>

#include "platform/ar/TargetPose.h"
#include "platform/ar/TrackingStatus.h"
#include "platform/engine/Behaviour.h"

namespace platform::ar {

// Told of every real change of a target's tracking status, on the main thread.
class TrackableEventHandlerBase {
  public:
    virtual ~TrackableEventHandlerBase() = default;
    virtual void OnTrackableStateChanged(TrackingStatus previous, TrackingStatus now) = 0;
};

// The scene side of one image target of a loaded dataset: its name, its printed size in scene
// units and its latest status. While the target is found the tracker moves this object so that its
// children sit on the printed page as the AR camera (at the world origin) sees it. The object's
// local axes: x to the right of the page, z up the page, y out of the printed side.
class ImageTargetBehaviour : public engine::Behaviour {
  public:
    const std::string& TrackableName() const { return name_; }
    const std::string& DataSetName() const { return dataset_; }
    glm::vec2 PrintedSize() const { return size_; }
    TrackingStatus CurrentStatus() const { return status_; }

    // A handler is told of changes from the next one on; it must unregister before it goes.
    void RegisterTrackableEventHandler(TrackableEventHandlerBase* handler);
    bool UnregisterTrackableEventHandler(TrackableEventHandlerBase* handler);

    // Used by the tracker.
    void Setup(std::string dataset, std::string name, glm::vec2 printedSize);
    // Records the status and tells the handlers when it differs from the current one.
    void ChangeStatus(TrackingStatus status);
    // Places the object after a camera-to-target pose in OpenCV camera coordinates.
    void ApplyPose(const TargetPose& pose);

  protected:
    void OnDestroy() override;

  private:
    std::string dataset_;
    std::string name_;
    glm::vec2 size_{1.0f, 1.0f};
    TrackingStatus status_ = TrackingStatus::NoPose;
    std::vector<TrackableEventHandlerBase*> handlers_;
};

}  // namespace platform::ar
