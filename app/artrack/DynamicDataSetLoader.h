#pragma once

#include <string>
#include <vector>

#include "app/artrack/TrackableEventHandler.h"
#include "platform/ar/DataSet.h"
#include "platform/engine/Behaviour.h"
#include "platform/engine/FrameLoop.h"
#include "platform/engine/Template.h"
#include "platform/rx/Observable.h"

namespace zorp::ArTrack {

// One per AR scene: when the AR runtime has started it loads the scene's datasets under a
// container object, activates them, gives every new target a TrackableEventHandler and then
// announces once on OnInitialized that `targets` is complete. The datasets it made are
// deactivated and released when it goes with its scene.
class DynamicDataSetLoader : public platform::engine::Behaviour {
  public:
    ~DynamicDataSetLoader() override;

    // Emits once, then completes; a later subscriber gets only the completion.
    platform::rx::Observable<platform::rx::Unit> OnInitialized() const { return _initialized.AsObservable(); }

    std::string containerName = "TrackableObjectContainer";
    std::vector<std::string> dataSets;
    // A template whose tree holds a text label (a platform::ui::Text); may be empty.
    platform::engine::Template augmentationObject;
    std::vector<TrackableEventHandler*> targets;

  protected:
    void Start() override;
    void OnDestroy() override;

  private:
    void OnArTrackStarted();
    void OnPaused(bool paused);
    void LoadDataSet(const std::string& dataSetName, platform::engine::GameObject* mainContainer);
    void SetTrackableObject(platform::engine::GameObject* target);
    void SetAugmentationObject(platform::engine::GameObject* target, const std::string& targetName);
    void ReleaseDataSets();

    platform::rx::Subject<platform::rx::Unit> _initialized;
    platform::engine::HookId startedHook_ = 0;
    platform::engine::HookId pauseHook_ = 0;
    std::vector<platform::ar::DataSet*> made_;
};

}  // namespace zorp::ArTrack
