/*
 * Relays button clicks and the panel's finished signals into the view's own subjects. A click
 * neither closes the panel nor takes a picture here; listeners decide that.
 */
#include "app/scenes/show/ScreenshotView.h"

namespace zorp::Scene::Show::View {

void ScreenshotView::Start() {
    if (btnClose)
        btnClose->OnClickAsObservable()
            .Subscribe([this] { _closeScreenshotView.OnNext(); })
            .AddTo(_subscriptions);
    if (btnTakeScreenshot)
        btnTakeScreenshot->OnClickAsObservable()
            .Subscribe([this] { _takeScreenshot.OnNext(); })
            .AddTo(_subscriptions);
    // Completion follows the panel's finished signals, not the Show and Hide calls. Without an
    // element, neither completion is emitted.
    if (element) {
        element->ShowBehavior()
            .OnFinished()
            .Subscribe([this] { _showComplete.OnNext(); })
            .AddTo(_subscriptions);
        element->HideBehavior()
            .OnFinished()
            .Subscribe([this] { _hideComplete.OnNext(); })
            .AddTo(_subscriptions);
    }
}

void ScreenshotView::Show(bool instantAction) {
    if (element) element->Show(instantAction);
}

void ScreenshotView::Hide(bool instantAction) {
    if (element) element->Hide(instantAction);
}

}  // namespace zorp::Scene::Show::View
