/*
 * Builds popups from named templates under one lazily made canvas and drives their closing. Get
 * creates a popup hidden; the caller then fills in labels, buttons and callbacks and calls Show.
 * Button clicks, taps anywhere and the auto-hide timer all end in Hide, while UIView's finish
 * hooks start that timer and destroy the popup. Handlers that may outlive the popup hold a handle
 * to it and look it up when they run.
 */
#include "platform/ui/UIPopup.h"

#include "platform/engine/Log.h"
#include "platform/tween/Tweens.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasScaler.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/PopupRegistry.h"
#include "platform/ui/RectTransform.h"

namespace platform::ui {
namespace {

engine::Handle<Canvas>& LayerHandle() {
    static engine::Handle<Canvas> layer;  // tests false after a loop reset, with its objects
    return layer;
}

}  // namespace

Canvas* UIPopup::Layer() {
    if (Canvas* layer = LayerHandle().Get()) return layer;
    RectTransform* rect = RectTransform::Create("PopupLayer");
    engine::Object::DontDestroyOnLoad(rect->GameObject());
    auto* canvas = rect->GameObject()->AddComponent<Canvas>();
    canvas->SetSortingOrder(kLayerSortingOrder);
    auto* scaler = rect->GameObject()->AddComponent<CanvasScaler>();
    scaler->SetMatchWidthOrHeight(0.5f);
    canvas->FitToScreen();
    LayerHandle() = canvas;
    return canvas;
}

UIPopup* UIPopup::Get(std::string_view name) {
    const engine::Template made = PopupRegistry::Find(name);
    if (!made) {
        engine::Log::Error("UIPopup: no popup template named '" + std::string(name) + "'");
        return nullptr;
    }
    engine::GameObject* root = made.Instantiate(Layer()->Transform());
    UIPopup* popup = root ? root->GetComponentInChildren<UIPopup>(true) : nullptr;
    if (!popup) {
        engine::Log::Error("UIPopup: the template '" + std::string(name) + "' makes no popup");
        // A template without a UIPopup still made objects in the layer; they are removed before
        // giving up.
        if (root) engine::Object::Destroy(root);
        return nullptr;
    }
    popup->popupName_ = std::string(name);
    return popup;
}

UIPopup::UIPopup() {
    SetStartHidden(true);
    ShowBehavior().animation.fade = true;
    ShowBehavior().animation.scale = true;
    ShowBehavior().animation.scaleFrom = 0.8f;
    // OutBack overshoots its end value, so the popup grows from 0.8 of its rest scale to slightly
    // past full size and settles back.
    ShowBehavior().animation.ease = tween::Ease::OutBack;
    ShowBehavior().animation.duration = 0.25f;
    HideBehavior().animation.fade = true;
    HideBehavior().animation.duration = 0.2f;
}

void UIPopup::Awake() {
    UIView::Awake();
    const engine::Handle<UIPopup> self(this);
    EventSystem::Current()
        .OnAnyPointerClick()
        .Subscribe([self](const PointerEventData&) {
            UIPopup* popup = self.Get();
            // IsVisible is false while Showing, so a tap during the show animation does not close
            // the popup.
            if (popup && popup->hideOnClickAnywhere_ && popup->IsVisible()) popup->Hide();
        })
        .AddTo(subscriptions_);
}

void UIPopup::OnDestroy() {
    subscriptions_.Dispose();
    autoHideCall_.Kill();
    UIView::OnDestroy();
}

void UIPopup::SetLabels(std::vector<engine::GameObject*> labels) {
    labels_.assign(labels.begin(), labels.end());
}

void UIPopup::SetButtons(std::vector<Button*> buttons) {
    buttons_.assign(buttons.begin(), buttons.end());
    const engine::Handle<UIPopup> self(this);
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        // A null entry still uses up its index: with buttons a, null, b, a click on b runs
        // callbacks_[2].
        if (!buttons[i]) continue;
        buttons[i]
            ->OnClickAsObservable()
            .Subscribe([self, i] {
                // The callback is looked up at click time, so SetButtonsCallbacks may come before
                // or after SetButtons.
                if (UIPopup* popup = self.Get()) popup->ButtonClicked(i);
            })
            .AddTo(subscriptions_);
    }
}

void UIPopup::SetButtonsCallbacks(std::vector<std::function<void()>> callbacks) {
    callbacks_ = std::move(callbacks);
}

void UIPopup::SetAutoHideAfterShow(bool hide, float delaySeconds) {
    autoHide_ = hide;
    autoHideDelay_ = delaySeconds;
}

void UIPopup::ButtonClicked(std::size_t index) {
    // Copied first: hiding may end with the popup destroyed.
    const std::function<void()> callback = index < callbacks_.size() ? callbacks_[index] : nullptr;
    if (hideOnAnyButton_) Hide();
    if (callback) callback();
}

void UIPopup::Show(bool instant) {
    // A popup still Hiding keeps its place among its siblings; only a fully hidden one moves to
    // the front.
    if (IsHidden()) Transform()->SetAsLastSibling();
    UIView::Show(instant);
}

void UIPopup::OnShowFinished() {
    if (!autoHide_) return;
    const engine::Handle<UIPopup> self(this);
    autoHideCall_.Kill();
    autoHideCall_ = tween::Tweens::DelayedCall(
                        autoHideDelay_,
                        [self] {
                            if (UIPopup* popup = self.Get()) popup->Hide();
                        },
                        tween::UpdateType::Unscaled)
                        .SetTarget(this);
}

void UIPopup::OnHideFinished() {
    // A popup hidden early and kept for reuse would otherwise be closed by the old timer during
    // its next show.
    autoHideCall_.Kill();
    if (destroyAfterHide_) engine::Object::Destroy(GameObject());
}

}  // namespace platform::ui
