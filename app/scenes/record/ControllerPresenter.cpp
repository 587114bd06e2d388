/*
 * Joins the record and play toggles to the recording model. A click is first a request: it is
 * checked, and then either a signal asks for a dialog or playback starts. The model's Recording,
 * Playing, page and Countdown values flow back through subscriptions that set the toggles and
 * labels, so the view shows the model's state and not the last click. Recording itself starts only
 * on CountdownCompletedSignal. InjectFields must come before Initialize.
 */
#include "app/scenes/record/ControllerPresenter.h"

#include "app/helpers/RecordHelper.h"
#include "app/scenes/record/RecordSignals.h"
#include "platform/di/Container.h"
#include "platform/rx/Operators.h"

namespace zorp::Scene::Record::Presenter {

using namespace Signal;
using View::ControllerView;

ControllerPresenter::ControllerPresenter(ControllerView& view, Model::RecordModel& model)
    : _view(&view), _model(model) {}

void ControllerPresenter::InjectFields(platform::di::Container& container) {
    _signal = &container.Resolve<platform::di::SignalBus>();
}

void ControllerPresenter::Initialize() {
    // The view must be alive here, with both toggles set, as they are used unchecked; the
    // callbacks look the view up again each time because it may go before the subscriptions do.
    ControllerView& view = *_view.Get();
    const platform::engine::Handle<ControllerView> handle = _view;
    _signal
        ->Subscribe<ClickStartSignal>([handle] {
            if (ControllerView* own = handle.Get(); own && own->uiView) own->uiView->Show();
        })
        .AddTo(_disposables);
    _signal
        ->Subscribe<CountdownCompletedSignal>([this] {
            if (!_model.StartRecord()) _signal->Fire<ShowNoMicrophoneSignal>();
        })
        .AddTo(_disposables);
    // Recording locks the play toggle, and Playing below locks the record toggle, so the two can't
    // be started over each other. The toggles are set without notifying, so a change from the
    // model isn't taken for a click.
    _model.Recording
        .Subscribe([handle](const bool& value) {
            ControllerView* own = handle.Get();
            if (!own) return;
            if (own->recordToggle) own->recordToggle->SetIsOnWithoutNotify(value);
            if (own->playToggle) own->playToggle->SetInteractable(!value);
        })
        .AddTo(_disposables);
    _model.Playing
        .Subscribe([handle](const bool& value) {
            ControllerView* own = handle.Get();
            if (!own) return;
            if (own->playToggle) own->playToggle->SetIsOnWithoutNotify(value);
            if (own->recordToggle) own->recordToggle->SetInteractable(!value);
        })
        .AddTo(_disposables);
    _model.TotalPages
        .Subscribe([handle](const int& value) {
            if (ControllerView* own = handle.Get()) own->UpdateTotalPagesText(value);
        })
        .AddTo(_disposables);
    _model.CurrentPage
        .Subscribe([handle](const int& value) {
            if (ControllerView* own = handle.Get()) own->UpdateCurrentPageText(value);
        })
        .AddTo(_disposables);
    _model.Recording
        .Subscribe([handle](const bool& value) {
            if (ControllerView* own = handle.Get()) {
                own->UpdateRecordToggle(value);
                own->ToggleTimeDisplay(value);
            }
        })
        .AddTo(_disposables);
    _model.Playing
        .Subscribe([handle](const bool& value) {
            if (ControllerView* own = handle.Get()) own->UpdatePlayToggle(value);
        })
        .AddTo(_disposables);
    _model.Countdown
        .Subscribe([this, handle](const int& value) {
            if (ControllerView* own = handle.Get()) own->UpdateTimeLabel(value);
            // Zero counts as time up only during a recording; a countdown that is 0 while idle
            // just updates the label. For example 1 then 0 while recording stops the take first
            // and then announces the time-up.
            if (value == 0 && _model.Recording.Value()) {
                _model.StopRecord();
                _signal->Fire<ShowTimeUpSignal>();
            }
        })
        .AddTo(_disposables);
    view.recordToggle->OnClickedOn().Subscribe([this] { RecordRequested(); }).AddTo(_disposables);
    view.recordToggle->OnClickedOff().Subscribe([this] { _model.StopRecord(); }).AddTo(_disposables);
    view.playToggle->OnClickedOn().Subscribe([this] { PlayRequested(); }).AddTo(_disposables);
    // Playing isn't cleared here: StopPlay reports the end of playback, and the subscription below
    // then sets Playing to false. That one passes ends only while Playing is true.
    view.playToggle->OnClickedOff()
        .Subscribe([handle] {
            if (ControllerView* own = handle.Get()) own->StopPlay();
        })
        .AddTo(_disposables);
    (view.OnPlayCompleted() |
     platform::rx::Where([this](const platform::rx::Unit&) { return _model.Playing.Value(); }))
        .Subscribe([this] { _model.Playing.SetValue(false); })
        .AddTo(_disposables);

    // Set last, when the subscriptions are in place to bring the toggles to the idle state.
    _model.Recording.SetValue(false);
    _model.Playing.SetValue(false);
}

void ControllerPresenter::Dispose() {
    _disposables.Dispose();
}

void ControllerPresenter::RecordRequested() {
    // The click has already turned the toggle on, but nothing records yet. It goes back off
    // silently and comes on again when the model's Recording becomes true.
    if (ControllerView* view = _view.Get(); view && view->recordToggle)
        view->recordToggle->SetIsOnWithoutNotify(false);
    if (!Project::Helper::RecordHelper::HasMicrophone()) {
        _signal->Fire<ShowNoMicrophoneSignal>();
        return;
    }
    // A page that already has a live take asks about covering it; an empty one goes to the ready
    // dialog.
    if (Model::RecordModel::IsLive(_model.Records[_model.CurrentPage.Value()])) {
        _signal->Fire<ShowCoverRecordSignal>();
    } else {
        _signal->Fire<ShowReadyRecordSignal>();
    }
}

void ControllerPresenter::PlayRequested() {
    ControllerView* view = _view.Get();
    if (view && view->playToggle) view->playToggle->SetIsOnWithoutNotify(false);
    const auto clip = _model.Records[_model.CurrentPage.Value()];
    if (!Model::RecordModel::IsLive(clip)) {
        _signal->Fire<ShowNoRecordSignal>();
        return;
    }
    // Must be true before StartPlay, because an end reported while it is false is dropped and
    // Playing would then stay true.
    _model.Playing.SetValue(true);
    if (view) view->StartPlay(clip);
}

}  // namespace zorp::Scene::Record::Presenter
