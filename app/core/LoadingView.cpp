/*
 * Runs the loading screen. Awake notes which road opened the scene, and Start either leaves the
 * loading to the other loader or connects the percentage text and loads the requested scene
 * itself. OnDestroy ends the progress subscription.
 */
#include "app/core/LoadingView.h"

#include <cmath>

#include "app/core/ProjectPresenter.h"
#include "app/core/SceneLoader.h"
#include "app/helpers/PopupHelper.h"
#include "platform/engine/Log.h"

namespace zorp::Scene::Loading {

// The scaling is done in double, and the cast to long after rounding leaves no decimals in the
// text.
std::string LoadingView::ProgressText(float progress) {
    // nearbyint rounds halves to even in the default rounding mode.
    return std::to_string(static_cast<long>(std::nearbyint(static_cast<double>(progress) * 100.0)));
}

void LoadingView::Awake() {
    _openedByLoadScene = zorp::Loading::SceneLoader::OpenedByLoadScene();
}

void LoadingView::Start() {
    // The scene buttons' road opened this scene: its SceneLoader does the loading.
    if (_openedByLoadScene) return;
    if (platform::ui::Progressor* indicator = progressor.Get()) {
        // Subscribed before the load starts, so that early progress is shown too. The callback
        // holds a plain this, which is why OnDestroy has to dispose it.
        _progress = indicator->OnValueChanged().Subscribe([this](float value) {
            if (platform::ui::LocalizationParamsManager* parameters = localizationParamsManager.Get()) {
                parameters->SetParameterValue(kProgressParameter, ProgressText(value));
            }
        });
    }
    const std::string& next = Project::ProjectPresenter::NextSceneName;
    platform::engine::Log::Info("NEXT SCENE: " + next);
    // Loading does not depend on the progress bar: without one the scene still loads, only without
    // a percentage.
    if (platform::ui::SceneLoader* loader = sceneLoader.Get()) loader->LoadSceneAsync(next);
}

void LoadingView::OnDestroy() {
    _progress.Dispose();
}

void LoadingView::ShowTransitionPopup() {
    if (_transitionPopup) return;
    // The popup's callback may run after this view is gone, so it holds a handle and tests it
    // instead of capturing this.
    platform::engine::Handle<LoadingView> self = this;
    _transitionPopup =
        Project::Helper::PopupHelper::ShowTransitionPopup({},
                                                          [self] {
                                                              if (!self) return;
                                                              if (auto* popup = self->_transitionPopup.Get())
                                                                  popup->Hide();
                                                          },
                                                          {}, {});
}

}  // namespace zorp::Scene::Loading
