#pragma once

#include <string>

#include "platform/engine/Behaviour.h"
#include "platform/engine/Object.h"
#include "platform/rx/Disposable.h"
#include "platform/ui/LocalizationParamsManager.h"
#include "platform/ui/Progressor.h"
#include "platform/ui/SceneLoader.h"
#include "platform/ui/UIPopup.h"
#include "platform/ui/UIView.h"

namespace zorp::Scene::Loading {

// The loading screen of the scene-change signal's road: it loads the scene of the latest change
// request and shows the percentage.
class LoadingView : public platform::engine::Behaviour {
  public:
    static constexpr const char* kProgressParameter = "Progress";

    platform::engine::Handle<platform::ui::UIView> uiView;
    platform::engine::Handle<platform::ui::LocalizationParamsManager> localizationParamsManager;
    platform::engine::Handle<platform::ui::Progressor> progressor;
    platform::engine::Handle<platform::ui::SceneLoader> sceneLoader;

    // Shows the "Transition" popup, unless one of its own is open, and hides it once shown.
    void ShowTransitionPopup();

    // The whole percent of a progress of 0..1, halves to the even neighbour: 0.125 gives "12".
    static std::string ProgressText(float progress);

  protected:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

  private:
    platform::engine::Handle<platform::ui::UIPopup> _transitionPopup;
    platform::rx::Disposable _progress;
    bool _openedByLoadScene = false;
};

}  // namespace zorp::Scene::Loading
