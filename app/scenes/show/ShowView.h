/*
 * Offers the main UI as a set of event streams, a few display commands and public handles that the
 * scene builder fills in. Subjects stay private and only their observables are handed out, so the
 * view alone can publish. The handles have to be set before Start runs, because the click wiring
 * happens once, there.
 */
#pragma once

#include <memory>
#include <string>

#include "platform/engine/Behaviour.h"
#include "platform/engine/Object.h"
#include "platform/engine/Sprite.h"
#include "platform/rx/Disposable.h"
#include "platform/rx/Observable.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/UIView.h"

namespace zorp::Scene::Show::View {

// The Show scene's main UI: exit, look-at, screenshot and description buttons and the animal's name.
class ShowView : public platform::engine::Behaviour {
  public:
    using Unit = platform::rx::Unit;
    // Carries the name of the scene to load; the exit button sends "Home".
    platform::rx::Observable<std::string> OnLoadScene() const { return _loadScene.AsObservable(); }
    platform::rx::Observable<Unit> OnLookAtCamera() const { return _lookAtCamera.AsObservable(); }
    platform::rx::Observable<Unit> OnOpenScreenshotView() const { return _openScreenshotView.AsObservable(); }
    platform::rx::Observable<Unit> OnOpenDescriptionView() const {
        return _openDescriptionView.AsObservable();
    }
    // Stays silent when btnSwitchDeviceCamera was not set before Start.
    platform::rx::Observable<Unit> OnSwitchDeviceCamera() const { return _switchDeviceCamera.AsObservable(); }

    // Shows the view, then makes the look-at and screenshot buttons non-interactive.
    void Show(bool instantAction);
    void Hide(bool instantAction);
    void SetNameImage(std::shared_ptr<platform::engine::Sprite> sprite);
    void SetDescriptionButtonImage(std::shared_ptr<platform::engine::Sprite> sprite);
    // With useTween the change takes 0.5 s; without it the same tween runs with a duration of
    // zero. HideAnimalUI works alike.
    void ShowAnimalUI(bool useTween);
    void HideAnimalUI(bool useTween);
    void SetLookAtCameraButton(bool interactable);
    void SetOpenScreenshotViewButton(bool interactable);
    void SetSwitchDeviceCameraButton(bool interactable);

    platform::engine::Handle<platform::ui::UIView> element;
    // A button assigned after Start can still be enabled or disabled, but its clicks reach no
    // subject.
    platform::engine::Handle<platform::ui::Button> btnExit;
    platform::engine::Handle<platform::ui::Button> btnLookAtCamera;
    platform::engine::Handle<platform::ui::Button> btnSwitchDeviceCamera;
    platform::engine::Handle<platform::ui::Button> btnOpenScreenshotView;
    platform::engine::Handle<platform::ui::Button> btnOpenDescriptionView;
    platform::engine::Handle<platform::ui::Image> imgName;

  protected:
    void Start() override;
    void OnDestroy() override { _subscriptions.Dispose(); }

  private:
    // Accepts null, so the public setters can pass on an unset handle.
    static void SetButton(platform::ui::Button* button, bool interactable);

    platform::rx::Subject<std::string> _loadScene;
    platform::rx::Subject<Unit> _openScreenshotView;
    platform::rx::Subject<Unit> _openDescriptionView;
    platform::rx::Subject<Unit> _lookAtCamera;
    platform::rx::Subject<Unit> _switchDeviceCamera;
    // Holds the view's own click subscriptions, not those of outside listeners to the observables.
    platform::rx::CompositeDisposable _subscriptions;
};

}  // namespace zorp::Scene::Show::View
