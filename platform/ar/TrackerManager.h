#pragma once

#include <vector>

#include "platform/ar/ImageTargetBehaviour.h"
#include "platform/ar/ObjectTracker.h"

namespace platform::ar {

// Where the one object tracker lives. A frame-loop reset gives a fresh tracker without datasets.
class TrackerManager {
  public:
    static ObjectTracker& GetObjectTracker();
    // The image-target objects of every dataset made so far that still exist, in load order.
    static std::vector<ImageTargetBehaviour*> GetTrackableBehaviours();
};

}  // namespace platform::ar
