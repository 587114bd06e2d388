#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/GameObject.h"
#include "platform/engine/Object.h"
#include "platform/rx/Disposable.h"
#include "platform/tween/Tween.h"
#include "platform/ui/UIView.h"

namespace platform::ui {

class Button;
class Canvas;

// A view made on demand from a named template (PopupRegistry) in the popup layer: a screen
// canvas above the scenes' canvases that survives scene changes. A new popup starts hidden;
// Show() shows it at once, on top of the popups already up (popups are never queued).
//
// Its content references are an ordered list of label objects and an ordered list of buttons;
// click callbacks are assigned to the buttons in order. With hide-on-any-button a press of any of
// its buttons hides it (before that button's callback runs); with hide-after-show it hides itself
// that many seconds after its showing has finished; with hide-on-click-anywhere a tap anywhere
// hides it while it is shown. With destroy-after-hide (the default) its object is destroyed as
// soon as its hiding has finished, after the hide-finished event; it then tests as absent.
class UIPopup : public UIView {
  public:
    static constexpr int kLayerSortingOrder = 1000;

    // A new, hidden popup from the template of that name; null (with an error line) when there is
    // no such template or it makes no popup.
    static UIPopup* Get(std::string_view name);
    // The canvas popups are made in (made when first needed).
    static Canvas* Layer();

    UIPopup();

    const std::string& PopupName() const { return popupName_; }

    const std::vector<engine::Handle<engine::GameObject>>& Labels() const { return labels_; }
    void SetLabels(std::vector<engine::GameObject*> labels);
    const std::vector<engine::Handle<Button>>& Buttons() const { return buttons_; }
    void SetButtons(std::vector<Button*> buttons);
    // The first callback goes to the first button and so on; an empty callback does nothing.
    void SetButtonsCallbacks(std::vector<std::function<void()>> callbacks);

    bool HideOnAnyButton() const { return hideOnAnyButton_; }
    void SetHideOnAnyButton(bool hide) { hideOnAnyButton_ = hide; }
    bool HideOnClickAnywhere() const { return hideOnClickAnywhere_; }
    void SetHideOnClickAnywhere(bool hide) { hideOnClickAnywhere_ = hide; }
    bool AutoHideAfterShow() const { return autoHide_; }
    float AutoHideAfterShowDelay() const { return autoHideDelay_; }
    void SetAutoHideAfterShow(bool hide, float delaySeconds);
    bool DestroyAfterHide() const { return destroyAfterHide_; }
    void SetDestroyAfterHide(bool destroy) { destroyAfterHide_ = destroy; }

    // Shows it now, as the topmost popup.
    void Show(bool instant = false) override;

  protected:
    void Awake() override;
    void OnDestroy() override;
    void OnShowFinished() override;
    void OnHideFinished() override;

  private:
    void ButtonClicked(std::size_t index);

    std::string popupName_;
    std::vector<engine::Handle<engine::GameObject>> labels_;
    std::vector<engine::Handle<Button>> buttons_;
    std::vector<std::function<void()>> callbacks_;
    bool hideOnAnyButton_ = false;
    bool hideOnClickAnywhere_ = false;
    bool autoHide_ = false;
    float autoHideDelay_ = 0.0f;
    bool destroyAfterHide_ = true;
    rx::CompositeDisposable subscriptions_;
    tween::Tween autoHideCall_;
};

}  // namespace platform::ui
