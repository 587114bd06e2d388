/*
 * Turns the scene's signals into popups and its button taps into signals. A tap on start hides the
 * start screen and fires ClickStartSignal; a tap on home goes through Leave, which changes the
 * scene or asks first. The cover and ready dialogs lead to ShowCountdownSignal, whose subscriber
 * here opens the countdown popup and fires CountdownCompletedSignal at its end. InjectFields has
 * to run before Initialize, which dereferences the bus.
 */
#include "app/scenes/record/RecordPresenter.h"

#include "app/core/ChangeSceneSignal.h"
#include "app/core/GlobalData.h"
#include "app/helpers/PopupHelper.h"
#include "app/scenes/record/RecordSignals.h"
#include "platform/di/Container.h"
#include "platform/engine/Log.h"

namespace zorp::Scene::Record {

using Project::Helper::PopupHelper;
using namespace Signal;

RecordPresenter::RecordPresenter(RecordView& view, Model::RecordModel& model) : _view(&view), _model(model) {}

void RecordPresenter::InjectFields(platform::di::Container& container) {
    _signal = &container.Resolve<platform::di::SignalBus>();
}

void RecordPresenter::Initialize() {
    platform::di::SignalBus& signal = *_signal;
    // The popup holds this callback, not _disposables, and it captures this, so the guard ties it
    // to _lifetime.
    auto fireCountdown = _lifetime.Guard([this] { _signal->Fire<ShowCountdownSignal>(); });
    signal
        .Subscribe<ShowAskExitSignal>([this] {
            PopupHelper::ShowRecordDialogTwoPopup(AskExitTerm, _lifetime.Guard([this] {
                _signal->Fire(
                    Project::Signal::ChangeSceneSignal{GlobalData::ToString(GlobalData::SceneName::Home)});
            }),
                                                  {});
        })
        .AddTo(_disposables);
    signal
        .Subscribe<ShowCoverRecordSignal>(
            [fireCountdown] { PopupHelper::ShowRecordDialogTwoPopup(CoverRecordTerm, fireCountdown, {}); })
        .AddTo(_disposables);
    signal.Subscribe<ShowNoRecordSignal>([] { PopupHelper::ShowRecordDialogOnePopup(RecordFirstTerm, {}); })
        .AddTo(_disposables);
    signal
        .Subscribe<ShowReadyRecordSignal>(
            [fireCountdown] { PopupHelper::ShowRecordDialogTwoPopup(ReadyRecordTerm, fireCountdown, {}); })
        .AddTo(_disposables);
    signal.Subscribe<ShowTimeUpSignal>([] { PopupHelper::ShowRecordDialogOnePopup(TimeUpTerm, {}); })
        .AddTo(_disposables);
    signal
        .Subscribe<ShowCountdownSignal>([this] {
            PopupHelper::ShowCountdownPopup(
                _lifetime.Guard([this] { _signal->Fire<CountdownCompletedSignal>(); }));
        })
        .AddTo(_disposables);
    signal
        .Subscribe<ShowNoMicrophoneSignal>(
            [] { PopupHelper::ShowRecordDialogOnePopup(NoMicrophoneTerm, {}); })
        .AddTo(_disposables);

    RecordView* view = _view.Get();
    view->startButton->OnClickAsObservable()
        .Subscribe([this] {
            if (RecordView* own = _view.Get(); own && own->startView) own->startView->Hide();
            _signal->Fire<ClickStartSignal>();
        })
        .AddTo(_disposables);
    view->homeButton->OnClickAsObservable().Subscribe([this] { Leave(); }).AddTo(_disposables);
    // The value passed in is ignored because the button depends on both flags: with Recording
    // false and Playing true it stays locked.
    auto lockHome = [this](const bool&) {
        if (RecordView* own = _view.Get(); own && own->homeButton)
            own->homeButton->SetInteractable(!_model.Recording.Value() && !_model.Playing.Value());
    };
    _model.Recording.Subscribe(lockHome).AddTo(_disposables);
    _model.Playing.Subscribe(lockHome).AddTo(_disposables);
    _model.OnInitialized()
        .Subscribe([this] {
            platform::engine::Log::Info("RecordModel.OnInitialized()");
            SetButtonsInteractable(true);
        })
        .AddTo(_disposables);

    // The lock comes before Init, and the OnInitialized subscriber is already in place, so an Init
    // that completes at once still ends with the buttons unlocked. In the opposite order the start
    // button could stay locked.
    SetButtonsInteractable(false);
    _model.Init();
}

void RecordPresenter::Dispose() {
    _lifetime.End();
    _disposables.Dispose();
}

void RecordPresenter::Leave() {
    // A fully recorded book leaves without a question; otherwise the ask-exit dialog comes first,
    // and its callback fires this same scene change.
    if (_model.AllRecorded()) {
        _signal->Fire(Project::Signal::ChangeSceneSignal{GlobalData::ToString(GlobalData::SceneName::Home)});
    } else {
        _signal->Fire<ShowAskExitSignal>();
    }
}

void RecordPresenter::SetButtonsInteractable(bool value) {
    RecordView* view = _view.Get();
    // This also runs later, from OnInitialized, so the view and each button are checked again
    // through their handles.
    if (!view) return;
    if (view->startButton) view->startButton->SetInteractable(value);
    if (view->homeButton) view->homeButton->SetInteractable(value);
}

}  // namespace zorp::Scene::Record
