/*
 * Offers the screenshot panel to other code as four event streams and two commands. Start connects
 * the buttons and the panel to private subjects, and the accessors expose those subjects for
 * subscribing only.
 */
#pragma once

#include "platform/engine/Behaviour.h"
#include "platform/engine/Object.h"
#include "platform/rx/Disposable.h"
#include "platform/rx/Observable.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/UIView.h"

namespace zorp::Scene::Show::View {

// The screenshot mode's frame with its close and take buttons.
class ScreenshotView : public platform::engine::Behaviour {
  public:
    using Unit = platform::rx::Unit;
    platform::rx::Observable<Unit> OnCloseScreenshotView() const {
        return _closeScreenshotView.AsObservable();
    }
    platform::rx::Observable<Unit> OnTakeScreenshot() const { return _takeScreenshot.AsObservable(); }
    // Wait for this or OnHideComplete when work depends on the panel having finished its change.
    platform::rx::Observable<Unit> OnShowComplete() const { return _showComplete.AsObservable(); }
    platform::rx::Observable<Unit> OnHideComplete() const { return _hideComplete.AsObservable(); }
    void Show(bool instantAction);
    void Hide(bool instantAction);

    // These handles must be set before Start, which skips the empty ones and does not look again.
    platform::engine::Handle<platform::ui::UIView> element;
    platform::engine::Handle<platform::ui::Button> btnClose;
    platform::engine::Handle<platform::ui::Button> btnTakeScreenshot;

  protected:
    void Start() override;
    // The handlers added in Start capture a raw this, so they must be released with the component.
    void OnDestroy() override { _subscriptions.Dispose(); }

  private:
    platform::rx::Subject<Unit> _closeScreenshotView;
    platform::rx::Subject<Unit> _takeScreenshot;
    platform::rx::Subject<Unit> _showComplete;
    platform::rx::Subject<Unit> _hideComplete;
    platform::rx::CompositeDisposable _subscriptions;
};

}  // namespace zorp::Scene::Show::View
