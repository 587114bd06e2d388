#pragma once

#include "platform/ar/ImageTargetBehaviour.h"
#include "platform/engine/Behaviour.h"
#include "platform/engine/Object.h"

namespace platform::ar {

// The default per-target handler: it hears the status changes of the image target on its object
// from its start on, and calls OnTrackingFound for a change into detected, tracked or
// extended-tracked and OnTrackingLost for a change into any other status. The default reactions
// show or hide the renderers under the target.
class DefaultTrackableEventHandler : public engine::Behaviour, public TrackableEventHandlerBase {
  public:
    void OnTrackableStateChanged(TrackingStatus previous, TrackingStatus now) override;

    ImageTargetBehaviour* Trackable() const { return trackable_.Get(); }

  protected:
    void Start() override;
    void OnDestroy() override;
    virtual void OnTrackingFound();
    virtual void OnTrackingLost();

  private:
    void ShowChildren(bool show);

    engine::Handle<ImageTargetBehaviour> trackable_;
};

}  // namespace platform::ar
