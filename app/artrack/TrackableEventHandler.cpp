/*
 * Wraps the current trackable in a TrackedTarget and emits it to subscribers.
 */
#include "app/artrack/TrackableEventHandler.h"

void TrackableEventHandler::OnTrackingFound() {
    _trackingFound.OnNext(TrackedTarget(Trackable()));
}

void TrackableEventHandler::OnTrackingLost() {
    _trackingLost.OnNext(TrackedTarget(Trackable()));
}
