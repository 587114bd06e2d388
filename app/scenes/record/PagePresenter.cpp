/*
 * Drives the pager from the record model and turns button clicks into page requests. A click sets
 * the slide direction and calls the model, whose CurrentPage change then comes back here and
 * switches the view. Moves requested elsewhere, such as from the page list, take the same route
 * through OnPrevious and OnNext. InjectFields must run before Initialize, and the view must be
 * alive then because its buttons are used directly.
 */
#include "app/scenes/record/PagePresenter.h"

#include "app/scenes/record/RecordSignals.h"
#include "platform/di/Container.h"

namespace zorp::Scene::Record::Presenter {

using namespace Signal;
using View::PageView;

PagePresenter::PagePresenter(PageView& view, Model::RecordModel& model) : _view(&view), _model(model) {}

void PagePresenter::InjectFields(platform::di::Container& container) {
    _signal = &container.Resolve<platform::di::SignalBus>();
}

void PagePresenter::Initialize() {
    const platform::engine::Handle<PageView> view = _view;
    _signal
        ->Subscribe<ClickStartSignal>([view] {
            if (PageView* own = view.Get(); own && own->uiView) own->uiView->Show();
        })
        .AddTo(_disposables);
    view->previousButton->OnClickAsObservable()
        .Subscribe([this, view] {
            // The direction has to be set before the model moves, since the page change it causes
            // starts the slide.
            if (PageView* own = view.Get()) own->SetPreviousPageDirection();
            _model.PreviousPage();
        })
        .AddTo(_disposables);
    view->nextButton->OnClickAsObservable()
        .Subscribe([this, view] {
            if (PageView* own = view.Get()) own->SetNextPageDirection();
            _model.NextPage();
        })
        .AddTo(_disposables);
    _model.TotalPages
        .Subscribe([this, view](const int& total) {
            // The buttons depend on both the page and the total, so either change recomputes them
            // with the other's current value.
            if (PageView* own = view.Get()) own->UpdateButtonInteractable(_model.CurrentPage.Value(), total);
        })
        .AddTo(_disposables);
    _model.CurrentPage
        .Subscribe([this, view](const int& page) {
            if (PageView* own = view.Get()) {
                own->ChangeView(page, false);
                own->UpdateButtonInteractable(page, _model.TotalPages.Value());
            }
        })
        .AddTo(_disposables);
    _model.OnPrevious()
        .Subscribe([view] {
            // The model sends this before it changes CurrentPage, so the direction is in place
            // when ChangeView runs, even for a jump over several pages.
            if (PageView* own = view.Get()) own->SetPreviousPageDirection();
        })
        .AddTo(_disposables);
    _model.OnNext()
        .Subscribe([view] {
            if (PageView* own = view.Get()) own->SetNextPageDirection();
        })
        .AddTo(_disposables);
    // Paging is open only while neither recording nor playback runs. Both values are read on each
    // call, so one flag turning false cannot unlock the pager while the other is still true.
    auto lock = [this, view](const bool&) {
        if (PageView* own = view.Get())
            own->ToggleInteractable(!_model.Recording.Value() && !_model.Playing.Value());
    };
    _model.Recording.Subscribe(lock).AddTo(_disposables);
    _model.Playing.Subscribe(lock).AddTo(_disposables);

    // Brings the view to the model's present state directly, without waiting for a change.
    view->ChangeView(_model.CurrentPage.Value(), false);
    view->UpdateButtonInteractable(_model.CurrentPage.Value(), _model.TotalPages.Value());
}

void PagePresenter::Dispose() {
    _disposables.Dispose();
}

}  // namespace zorp::Scene::Record::Presenter
