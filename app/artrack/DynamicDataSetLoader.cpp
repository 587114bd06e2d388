/*
 * Turns dataset names into live image targets once the AR runtime reports that it has started.
 * Start only registers two hooks; the started hook then drives the work: old sets are destroyed,
 * each name is loaded and activated under one container, and the targets that appear are renamed,
 * given handlers and, if a template is set, a labelled clone. The target list is filled before the
 * initialized signal goes out, so subscribers can read it at once. The sets created are remembered
 * in made_, which both a repeated start and OnDestroy empty.
 */
#include "app/artrack/DynamicDataSetLoader.h"

#include "platform/ar/ArRuntime.h"
#include "platform/ar/CameraDevice.h"
#include "platform/ar/TrackerManager.h"
#include "platform/ar/TurnOffBehaviour.h"
#include "platform/engine/Application.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/ui/Text.h"

namespace zorp::ArTrack {

using platform::ar::ArRuntime;
using platform::ar::CameraDevice;
using platform::ar::DataSet;
using platform::ar::TrackerManager;
using platform::engine::Application;
using GO = platform::engine::GameObject;
using platform::engine::Log;

DynamicDataSetLoader::~DynamicDataSetLoader() = default;

void DynamicDataSetLoader::Start() {
    startedHook_ = ArRuntime::RegisterArStartedCallback([this] { OnArTrackStarted(); });
    pauseHook_ = ArRuntime::RegisterOnPauseCallback([this](bool paused) { OnPaused(paused); });
}

// The hooks capture this, so they must be unregistered before the object goes. An id of 0 means
// not registered, which covers the case where Start never ran.
void DynamicDataSetLoader::OnDestroy() {
    if (startedHook_) ArRuntime::Unregister(startedHook_);
    if (pauseHook_) ArRuntime::Unregister(pauseHook_);
    startedHook_ = pauseHook_ = 0;
    // The next AR scene loads its own; nothing of this one stays active.
    ReleaseDataSets();
}

void DynamicDataSetLoader::ReleaseDataSets() {
    auto& tracker = TrackerManager::GetObjectTracker();
    for (DataSet* dataSet : made_) tracker.DestroyDataSet(dataSet, false);
    made_.clear();
}

void DynamicDataSetLoader::OnArTrackStarted() {
    CameraDevice::SetFocusMode(CameraDevice::FocusMode::ContinuousAuto);
    Application::SetRunInBackground(false);
    // A repeated start loads everything again; the earlier sets would only block the new ones.
    ReleaseDataSets();
    GO* container = GO::Create(containerName);
    // Pointers from an earlier start are dropped before the loads below append new ones.
    targets.clear();
    for (const std::string& name : dataSets) LoadDataSet(name, container);
    _initialized.OnNext(platform::rx::Unit{});
    _initialized.OnCompleted();
}

void DynamicDataSetLoader::OnPaused(bool paused) {
    Log::Info(std::string("OnPaused:") + (paused ? "True" : "False"));
    if (!paused) CameraDevice::SetFocusMode(CameraDevice::FocusMode::ContinuousAuto);
}

void DynamicDataSetLoader::LoadDataSet(const std::string& dataSetName, GO* mainContainer) {
    GO* dataSetObject = GO::Create(dataSetName);
    dataSetObject->Transform()->SetParent(mainContainer->Transform(), false);

    auto& tracker = TrackerManager::GetObjectTracker();
    DataSet* dataSet = tracker.CreateDataSet();
    // Remembered before loading, so a set that fails to load or activate is still destroyed by
    // ReleaseDataSets.
    made_.push_back(dataSet);
    bool loaded = false;
    if (Application::Platform() == platform::engine::RuntimePlatform::Android) {
        // The copy made at start-up; a name that is not a plain file name never becomes a path.
        if (platform::ar::Dataset::IsValidName(dataSetName)) {
            loaded = dataSet->Load(Application::PersistentDataPath() + "/ArTrack/" + dataSetName + ".xml",
                                   DataSet::StorageType::Absolute);
        }
    } else {
        loaded = dataSet->Load(dataSetName, DataSet::StorageType::App);
    }
    if (!loaded) {
        Log::Error("<color=yellow>Failed to load dataset: '" + dataSetName + "'</color>");
        return;
    }

    // The tracker is stopped while the active sets change and started again afterwards. A failed
    // activation is only logged: the restart and the target scan still follow.
    tracker.Stop();
    if (!tracker.ActivateDataSet(dataSet)) {
        Log::Info("<color=yellow>Failed to Activate DataSet: " + dataSetName + "</color>");
    }
    if (!tracker.Start()) Log::Info("<color=yellow>Tracker Failed to Start.</color>");

    int counter = 0;
    for (platform::ar::ImageTargetBehaviour* trackable : TrackerManager::GetTrackableBehaviours()) {
        GO* object = trackable->GameObject();
        // A target still carrying the default name has not been handled yet; renaming it below
        // keeps the scan for the next dataset from adding it a second time. The counter restarts
        // per dataset, so a first new target called page becomes "1:DynamicImageTarget-page".
        if (object->Name() != GO::kDefaultName) continue;
        ++counter;
        object->SetName(std::to_string(counter) + ":DynamicImageTarget-" + trackable->TrackableName());
        object->Transform()->SetParent(dataSetObject->Transform(), false);
        SetTrackableObject(object);
        SetAugmentationObject(object, trackable->TrackableName());
    }
}

void DynamicDataSetLoader::SetTrackableObject(GO* target) {
    targets.push_back(target->AddComponent<TrackableEventHandler>());
    target->AddComponent<platform::ar::TurnOffBehaviour>();
}

void DynamicDataSetLoader::SetAugmentationObject(GO* target, const std::string& targetName) {
    if (!augmentationObject) {
        Log::Info("<color=yellow>Warning: No augmentation object specified for: " + targetName + "</color>");
        return;
    }
    GO* clone = augmentationObject.Instantiate(target->Transform(), true);
    if (!clone) return;
    if (auto* text = clone->GetComponentInChildren<platform::ui::Text>(true)) text->SetText(targetName);
    // Switched on last, once the label already carries the target's name.
    clone->SetActive(true);
}

}  // namespace zorp::ArTrack
