/*
 * Connects the image-tracking engine to the scene's target objects. Datasets are created and owned
 * here, and a dataset pointer passed in is looked up among the owned ones before it is
 * dereferenced, so null or another tracker's dataset is refused. Activation hands a loaded dataset
 * to the engine; each frame's results are then matched back to target objects by dataset and
 * target name. Changes come from comparing those results with each object's own status, not from
 * the lists the engine returns.
 */
#include "platform/ar/ObjectTracker.h"

#include <algorithm>

#include "platform/engine/FrameLoop.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"

namespace platform::ar {
namespace {

bool& InlineSearch() {
    // Never freed, so the pointer held by the reset callback stays valid; the callback is
    // registered once, on first use.
    static bool* flag = [] {
        auto* created = new bool(false);
        engine::FrameLoop::Get().OnReset([created] { *created = false; });
        return created;
    }();
    return *flag;
}

TrackerOptions SceneOptions() {
    TrackerOptions options;
    options.searchInBackground = !InlineSearch();
    return options;
}

}  // namespace

ObjectTracker::ObjectTracker() : engine_(SceneOptions()) {}

void ObjectTracker::SetInlineSearch(bool inlineSearch) {
    InlineSearch() = inlineSearch;
}

ObjectTracker::~ObjectTracker() = default;

DataSet* ObjectTracker::CreateDataSet() {
    dataSets_.push_back(std::unique_ptr<DataSet>(new DataSet()));
    return dataSets_.back().get();
}

bool ObjectTracker::Owns(const DataSet* dataSet) const {
    return std::any_of(dataSets_.begin(), dataSets_.end(),
                       [&](const auto& own) { return own.get() == dataSet; });
}

bool ObjectTracker::DestroyDataSet(DataSet* dataSet, bool destroyTrackables) {
    if (!Owns(dataSet)) return false;
    DeactivateDataSet(dataSet);
    if (destroyTrackables) {
        for (ImageTargetBehaviour* target : dataSet->GetTrackables())
            engine::Object::Destroy(target->GameObject());
    }
    // Frees the dataset, so deactivation, which reads its name and flag, has to come first. The
    // caller's pointer dangles from here on.
    std::erase_if(dataSets_, [&](const auto& own) { return own.get() == dataSet; });
    return true;
}

bool ObjectTracker::ActivateDataSet(DataSet* dataSet) {
    if (!Owns(dataSet) || !dataSet->IsLoaded() || dataSet->active_) return false;
    // The engine refuses a name already active, which lets DeactivateDataSet and TargetObject
    // identify an active dataset by name alone.
    if (!engine_.Activate(dataSet->Data())) return false;
    dataSet->active_ = true;
    return true;
}

bool ObjectTracker::DeactivateDataSet(DataSet* dataSet) {
    if (!Owns(dataSet) || !dataSet->active_) return false;
    // The target objects keep their last status, as when the tracker stops.
    engine_.Deactivate(dataSet->Data()->Name());
    dataSet->active_ = false;
    return true;
}

std::vector<DataSet*> ObjectTracker::GetActiveDataSets() const {
    std::vector<DataSet*> active;
    for (const auto& own : dataSets_) {
        if (own->active_) active.push_back(own.get());
    }
    return active;
}

std::vector<DataSet*> ObjectTracker::GetDataSets() const {
    std::vector<DataSet*> all;
    for (const auto& own : dataSets_) all.push_back(own.get());
    return all;
}

bool ObjectTracker::Start() {
    engine_.Start();
    return true;
}

void ObjectTracker::Stop() {
    // The engine reports its targets lost; the scene keeps what it saw last.
    engine_.Stop();
}

ImageTargetBehaviour* ObjectTracker::TargetObject(const TargetResult& result) const {
    for (const auto& own : dataSets_) {
        // An inactive dataset may share the active one's name, so the flag is tested too.
        if (!own->active_ || own->Data()->Name() != result.dataset) continue;
        for (const auto& handle : own->trackables_) {
            if (handle && handle->TrackableName() == result.name) return handle.Get();
        }
    }
    return nullptr;
}

void ObjectTracker::ProcessFrame(const cv::Mat& frame, const CameraIntrinsics& camera) {
    if (!engine_.IsRunning() || frame.empty()) return;
    if (camera.IsValid()) {
        const CameraIntrinsics& current = engine_.Intrinsics();
        if (current.fx != camera.fx || current.fy != camera.fy || current.cx != camera.cx ||
            current.cy != camera.cy || current.size != camera.size) {
            engine_.SetIntrinsics(camera);
        }
    }
    // Set again for each frame, so SetInlineSearch also reaches trackers that already exist.
    engine_.SetSearchInBackground(!InlineSearch());
    engine_.ProcessFrame(frame);
    // Copies: a handler may destroy objects or change datasets.
    const std::vector<TargetResult> results = engine_.Targets();
    // Handles, not raw pointers: one target's handler may destroy another still waiting in this
    // list, which is then skipped.
    std::vector<std::pair<engine::Handle<ImageTargetBehaviour>, TrackingStatus>> changed;
    for (const TargetResult& result : results) {
        ImageTargetBehaviour* target = TargetObject(result);
        if (!target) continue;
        if (IsFound(result.status) && result.hasPose) target->ApplyPose(result.pose);
        // An object left as found by Stop differs from the engine's NoPose after a restart, so its
        // loss is reported with the first processed frame that doesn't find it.
        if (target->CurrentStatus() != result.status) changed.emplace_back(target, result.status);
    }
    // Poses first, then the news, so a handler sees every target in place.
    for (auto& [target, status] : changed) {
        if (target) target->ChangeStatus(status);
    }
}

}  // namespace platform::ar
