/*
 * Turns a click on the edit button into an OpenUploadViewSignal on the signal bus, and passes show
 * and hide on to the view's UIView.
 */
#include "app/scenes/cloud/DetailPresenter.h"

#include "app/scenes/cloud/CloudSignals.h"

namespace zorp::Scene::Cloud::presenter {

DetailPresenter::DetailPresenter(platform::di::SignalBus& signal, view::DetailView& view,
                                 Project::Model::PageModel&)
    : _signalBus(signal), _view(&view) {}

void DetailPresenter::Initialize() {
    view::DetailView* view = _view.Get();
    // Without a view or button nothing is subscribed, and no signal can come from here.
    if (!view || !view->editButton) return;
    view->editButton->SetInteractable(true);
    view->editButton->OnClick()
        .Subscribe([this] { _signalBus.Fire(signal::OpenUploadViewSignal{}); })
        .AddTo(_disposables);
}

void DetailPresenter::Dispose() {
    // Ends the click subscription, whose lambda captures this presenter.
    _disposables.Dispose();
}

void DetailPresenter::Show(bool instantAction) {
    if (view::DetailView* view = _view.Get(); view && view->uiView) view->uiView->Show(instantAction);
}

void DetailPresenter::Hide(bool instantAction) {
    if (view::DetailView* view = _view.Get(); view && view->uiView) view->uiView->Hide(instantAction);
}

}  // namespace zorp::Scene::Cloud::presenter
