/*
 * Registers with the image target on its own object at start and turns each reported status change
 * into one of two overridable reactions; destruction withdraws the registration, so the target
 * keeps no pointer to a dead handler.
 */
#include "platform/ar/DefaultTrackableEventHandler.h"

#include "platform/engine/Renderer.h"

namespace platform::ar {

void DefaultTrackableEventHandler::Start() {
    trackable_ = GetComponent<ImageTargetBehaviour>();
    if (trackable_) trackable_->RegisterTrackableEventHandler(this);
}

void DefaultTrackableEventHandler::OnDestroy() {
    if (trackable_) trackable_->UnregisterTrackableEventHandler(this);
    trackable_ = nullptr;
}

// A change between two found statuses calls OnTrackingFound again, so overrides must tolerate
// repeated calls without a loss in between.
void DefaultTrackableEventHandler::OnTrackableStateChanged(TrackingStatus, TrackingStatus now) {
    if (IsFound(now)) {
        OnTrackingFound();
    } else {
        OnTrackingLost();
    }
}

void DefaultTrackableEventHandler::OnTrackingFound() {
    ShowChildren(true);
}

void DefaultTrackableEventHandler::OnTrackingLost() {
    ShowChildren(false);
}

void DefaultTrackableEventHandler::ShowChildren(bool show) {
    for (engine::Renderer* renderer : GetComponentsInChildren<engine::Renderer>(true))
        renderer->SetEnabled(show);
}

}  // namespace platform::ar
