/*
 * Turns clicks on the main buttons into events and applies the visual state that callers ask for.
 * Start connects each button to its subject and puts the view in its resting state, with the
 * animal controls scaled to nothing and two buttons disabled. The view decides nothing itself: a
 * click is only published, and subscribers act on it. Missing buttons or images are skipped
 * throughout.
 */
#include "app/scenes/show/ShowView.h"

#include "platform/engine/GameObject.h"
#include "platform/engine/Transform.h"
#include "platform/tween/Tweens.h"

namespace zorp::Scene::Show::View {

using platform::tween::Ease;
using platform::tween::Tweens;

void ShowView::Start() {
    // Skips unset handles. The subscriptions are collected because the callbacks capture this and
    // must end with the view.
    const auto wire = [this](const platform::engine::Handle<platform::ui::Button>& button, auto emit) {
        if (button) button->OnClickAsObservable().Subscribe(emit).AddTo(_subscriptions);
    };
    wire(btnExit, [this] { _loadScene.OnNext("Home"); });
    wire(btnLookAtCamera, [this] { _lookAtCamera.OnNext(); });
    wire(btnSwitchDeviceCamera, [this] { _switchDeviceCamera.OnNext(); });
    wire(btnOpenScreenshotView, [this] { _openScreenshotView.OnNext(); });
    wire(btnOpenDescriptionView, [this] { _openDescriptionView.OnNext(); });
    HideAnimalUI(false);
    SetOpenScreenshotViewButton(false);
    SetLookAtCameraButton(false);
}

void ShowView::Show(bool instantAction) {
    if (element) element->Show(instantAction);
    // Each Show disables both buttons again, so a caller that wants them enabled has to do so
    // after this call.
    SetLookAtCameraButton(false);
    SetOpenScreenshotViewButton(false);
}

void ShowView::Hide(bool instantAction) {
    if (element) element->Hide(instantAction);
}

void ShowView::SetNameImage(std::shared_ptr<platform::engine::Sprite> sprite) {
    if (!imgName) return;
    imgName->SetSprite(std::move(sprite));
    imgName->SetPreserveAspect(true);
    // Must follow SetSprite, since the native size comes from the sprite just set.
    imgName->SetNativeSize();
}

void ShowView::SetDescriptionButtonImage(std::shared_ptr<platform::engine::Sprite> sprite) {
    if (!btnOpenDescriptionView) return;
    // Passing true also searches inactive objects, so the image can be set before ShowAnimalUI
    // activates the button.
    auto* image = btnOpenDescriptionView->GetComponentInChildren<platform::ui::Image>(true);
    if (!image) return;
    image->SetSprite(std::move(sprite));
    image->SetPreserveAspect(true);
    image->SetNativeSize();
}

void ShowView::ShowAnimalUI(bool useTween) {
    const float d = useTween ? 0.5f : 0.0f;
    if (imgName) Tweens::Scale(imgName->Transform(), 1.0f, d).SetEase(Ease::OutBack);
    if (btnOpenDescriptionView) {
        // The callback holds its own handle and tests it again, as the button may be gone by the
        // time the tween starts.
        platform::engine::Handle<platform::ui::Button> button = btnOpenDescriptionView;
        Tweens::Scale(btnOpenDescriptionView->Transform(), 1.0f, d).SetEase(Ease::OutBack).OnStart([button] {
            if (button) button->GameObject()->SetActive(true);
        });
    }
}

// Only shrinks the controls to zero scale; the button's object stays active.
void ShowView::HideAnimalUI(bool useTween) {
    const float d = useTween ? 0.5f : 0.0f;
    if (imgName) Tweens::Scale(imgName->Transform(), 0.0f, d).SetEase(Ease::OutExpo);
    if (btnOpenDescriptionView)
        Tweens::Scale(btnOpenDescriptionView->Transform(), 0.0f, d).SetEase(Ease::OutExpo);
}

void ShowView::SetButton(platform::ui::Button* button, bool interactable) {
    if (!button) return;
    button->SetInteractable(interactable);
    // Raycasts are switched off too, so a disabled button does not swallow touches meant for what
    // lies behind it.
    if (auto* graphic = button->GetComponent<platform::ui::Image>()) graphic->SetRaycastTarget(interactable);
}

void ShowView::SetLookAtCameraButton(bool interactable) {
    SetButton(btnLookAtCamera.Get(), interactable);
}
void ShowView::SetOpenScreenshotViewButton(bool interactable) {
    SetButton(btnOpenScreenshotView.Get(), interactable);
}
void ShowView::SetSwitchDeviceCameraButton(bool interactable) {
    SetButton(btnSwitchDeviceCamera.Get(), interactable);
}

}  // namespace zorp::Scene::Show::View
