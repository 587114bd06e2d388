/*
 * Ties a tracked image target to a scene object: status changes are passed on to registered
 * handlers, and poses are converted and written to the object's transform. Handlers are held as
 * plain pointers that are not owned here, so one must unregister before it is destroyed.
 */
#include "platform/ar/ImageTargetBehaviour.h"

#include <algorithm>

#include "platform/ar/ArPoseConversion.h"
#include "platform/engine/FrameLoop.h"
#include "platform/engine/Log.h"
#include "platform/engine/Transform.h"

namespace platform::ar {

void ImageTargetBehaviour::RegisterTrackableEventHandler(TrackableEventHandlerBase* handler) {
    // Refusing duplicates means a handler is told once per change and a single unregister removes
    // it fully.
    if (!handler || std::find(handlers_.begin(), handlers_.end(), handler) != handlers_.end()) return;
    handlers_.push_back(handler);
}

bool ImageTargetBehaviour::UnregisterTrackableEventHandler(TrackableEventHandlerBase* handler) {
    auto it = std::find(handlers_.begin(), handlers_.end(), handler);
    if (it == handlers_.end()) return false;
    handlers_.erase(it);
    return true;
}

void ImageTargetBehaviour::Setup(std::string dataset, std::string name, glm::vec2 printedSize) {
    dataset_ = std::move(dataset);
    name_ = std::move(name);
    size_ = printedSize;
}

void ImageTargetBehaviour::ChangeStatus(TrackingStatus status) {
    if (status == status_) return;
    const TrackingStatus previous = status_;
    // Stored before the handlers run, so that they already find the new status here.
    status_ = status;
    // A copy: a handler may unregister itself (or another) while it is told.
    const auto handlers = handlers_;
    for (TrackableEventHandlerBase* handler : handlers) {
        // If the first handler unregisters the second, the copy still lists the second, and this
        // check skips it. One added meanwhile waits for the next change.
        if (std::find(handlers_.begin(), handlers_.end(), handler) == handlers_.end()) continue;
        engine::RunLogged([&] { handler->OnTrackableStateChanged(previous, status); },
                          "tracking status handler");
    }
}

void ImageTargetBehaviour::ApplyPose(const TargetPose& pose) {
    const ScenePose placed = ToScenePose(pose);
    Transform()->SetPositionAndRotation(placed.position, placed.rotation);
}

void ImageTargetBehaviour::OnDestroy() {
    handlers_.clear();
}

}  // namespace platform::ar
