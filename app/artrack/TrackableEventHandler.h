#pragma once

#include "app/artrack/TrackedTarget.h"
#include "platform/ar/DefaultTrackableEventHandler.h"
#include "platform/rx/Observable.h"

// The handler on every loaded target: it only passes the found and lost news on; what is under
// the target is shown and hidden by the scenes themselves.
class TrackableEventHandler : public platform::ar::DefaultTrackableEventHandler {
  public:
    platform::rx::Observable<TrackedTarget> OnTargetTrackingFound() const {
        return _trackingFound.AsObservable();
    }
    platform::rx::Observable<TrackedTarget> OnTargetTrackingLost() const {
        return _trackingLost.AsObservable();
    }

  protected:
    void OnTrackingFound() override;
    void OnTrackingLost() override;

  private:
    platform::rx::Subject<TrackedTarget> _trackingFound;
    platform::rx::Subject<TrackedTarget> _trackingLost;
};
