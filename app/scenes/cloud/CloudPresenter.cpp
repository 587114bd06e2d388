/*
 * Maps each of the scene's signals to one of three screen changes. Every change sets all four
 * views, showing its own and hiding the rest, so it works from whichever screen is up. Submitting
 * and cancelling a capture both return to the upload list, and cancelling the list returns to
 * main.
 */
#include "app/scenes/cloud/CloudPresenter.h"

#include "app/core/ChangeSceneSignal.h"
#include "app/scenes/cloud/CloudSignals.h"
#include "platform/ui/Button.h"

namespace zorp::Scene::Cloud {

using namespace signal;

CloudPresenter::CloudPresenter(platform::di::SignalBus& signal, CloudView& view, Project::Model::PageModel&,
                               presenter::DetailPresenter& detailPresenter,
                               presenter::UploadPresenter& uploadPresenter,
                               presenter::CapturePresenter& capturePresenter)
    : _signalBus(signal),
      _view(&view),
      _detailPresenter(detailPresenter),
      _uploadPresenter(uploadPresenter),
      _capturePresenter(capturePresenter) {}

void CloudPresenter::Initialize() {
    _signalBus.Subscribe<OpenUploadViewSignal>([this] { ToUploadList(); }).AddTo(_disposables);
    _signalBus.Subscribe<SubmitCaptureSignal>([this] { ToUploadList(); }).AddTo(_disposables);
    _signalBus.Subscribe<CancelCaptureSignal>([this] { ToUploadList(); }).AddTo(_disposables);
    _signalBus.Subscribe<CancelUploadSignal>([this] { ToMain(); }).AddTo(_disposables);
    _signalBus.Subscribe<OpenCaptureSignal>([this] { ToCapture(); }).AddTo(_disposables);
    CloudView* view = _view.Get();
    // The view, its home button or the inner Button may be absent; then nothing is subscribed and
    // the signals still work.
    platform::ui::Button* home = view && view->homeButton ? view->homeButton->GetButton() : nullptr;
    if (home) {
        home->OnClickAsObservable()
            .Subscribe([this] { _signalBus.Fire(Project::Signal::ChangeSceneSignal{"Home"}); })
            .AddTo(_disposables);
    }
}

void CloudPresenter::Dispose() {
    // The handlers hold `this`, so they must be dropped before the presenter goes.
    _disposables.Dispose();
}

void CloudPresenter::Show(bool instantAction) {
    if (CloudView* view = _view.Get(); view && view->uiView) view->uiView->Show(instantAction);
}

void CloudPresenter::Hide(bool instantAction) {
    if (CloudView* view = _view.Get(); view && view->uiView) view->uiView->Hide(instantAction);
}

// `Hide` here hides the cloud view alone; the detail view is a separate view and needs its own
// call. Passing false asks for the animated change, not the instant one.
void CloudPresenter::ToUploadList() {
    Hide(false);
    _uploadPresenter.Show(false);
    _detailPresenter.Hide(false);
    _capturePresenter.Hide(false);
}

// Main is the only screen made of two views, so both are shown together.
void CloudPresenter::ToMain() {
    Show(false);
    _detailPresenter.Show(false);
    _uploadPresenter.Hide(false);
    _capturePresenter.Hide(false);
}

void CloudPresenter::ToCapture() {
    Hide(false);
    _capturePresenter.Show(false);
    _detailPresenter.Hide(false);
    _uploadPresenter.Hide(false);
}

}  // namespace zorp::Scene::Cloud
