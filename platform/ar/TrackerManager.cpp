/*
 * Creates the object tracker on first use and gathers trackables across its datasets. A frame-loop
 * reset empties the slot, so references from GetObjectTracker must not be kept across one.
 */
#include "platform/ar/TrackerManager.h"

#include <memory>

#include "platform/engine/FrameLoop.h"

namespace platform::ar {
namespace {

std::unique_ptr<ObjectTracker>& Slot() {
    // The slot is made once and never deleted, so the pointer held by the reset callback stays
    // valid.
    static std::unique_ptr<ObjectTracker>* slot = [] {
        auto* created = new std::unique_ptr<ObjectTracker>();
        engine::FrameLoop::Get().OnReset([created] { created->reset(); });
        return created;
    }();
    return *slot;
}

}  // namespace

ObjectTracker& TrackerManager::GetObjectTracker() {
    auto& slot = Slot();
    if (!slot) slot = std::make_unique<ObjectTracker>();
    return *slot;
}

std::vector<ImageTargetBehaviour*> TrackerManager::GetTrackableBehaviours() {
    std::vector<ImageTargetBehaviour*> all;
    for (DataSet* dataSet : GetObjectTracker().GetDataSets()) {
        for (ImageTargetBehaviour* target : dataSet->GetTrackables()) all.push_back(target);
    }
    return all;
}

}  // namespace platform::ar
