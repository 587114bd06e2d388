/*
 * Turns page buttons and the start event into page changes for the Read scene. A button first
 * moves the model's cursor; ChangePage then starts a coroutine that updates the view and controls,
 * waits, shows the model, loads the recording and plays it. One cancellation source marks the
 * current change, so a newer one ends the older at its next check. Scene objects may go away
 * during a wait, so their alive tokens are tested before use.
 */
#include "app/scenes/read/ReadPagePresenter.h"

#include "app/helpers/FileHelper.h"
#include "app/scenes/read/ReadPageController.h"
#include "app/scenes/read/ReadPageView.h"
#include "platform/async/OperationCanceledException.h"
#include "platform/async/Waits.h"
#include "platform/engine/Log.h"

namespace zorp::Scene::Read::Page {

using platform::engine::Log;

namespace {

// The callers pass the result of a dynamic_cast; an implementation that is no engine object gives
// null and so gets a default token.
platform::engine::AliveToken TokenOf(const void* object, const platform::engine::Object* asObject) {
    return object && asObject ? asObject->Token() : platform::engine::AliveToken();
}

}  // namespace

ReadPagePresenter::ReadPagePresenter(Core::IPageView& view, Core::IPageController& pageController,
                                     Core::IPageModel& pageModel, ReadModelController& modelController)
    : _view(view),
      _pageController(pageController),
      _pageModel(pageModel),
      _modelController(modelController),
      _viewAlive(TokenOf(&view, dynamic_cast<const platform::engine::Object*>(&view))),
      _controllerAlive(
          TokenOf(&pageController, dynamic_cast<const platform::engine::Object*>(&pageController))),
      _modelsAlive(modelController.Token()) {}

// Also null when the view is another implementation of the interface, so callers test the result
// each time.
ReadPageView* ReadPagePresenter::ConcreteView() const {
    return _viewAlive ? dynamic_cast<ReadPageView*>(&_view) : nullptr;
}

ReadPageController* ReadPagePresenter::ConcreteController() const {
    return _controllerAlive ? dynamic_cast<ReadPageController*>(&_pageController) : nullptr;
}

void ReadPagePresenter::Initialize() {
    _listener = platform::ui::GameEventMessage::AddListener(
        [this](const platform::ui::GameEventMessage& message) { OnMessage(message); });
    // Has to precede any move, since GotoPage limits the page by this total.
    _pageModel.Init(1, _view.TotalPages());
    _pageController.OnPreviousPage()
        .Subscribe([this] {
            // The cursor moves and the direction is set before ChangePage, which reads the page
            // and calls ChangeView straight away.
            _pageModel.PreviousPage();
            if (_viewAlive) _view.SetPreviousPageDirection();
            ChangePage(false);
        })
        .AddTo(_disposables);
    _pageController.OnNextPage()
        .Subscribe([this] {
            _pageModel.NextPage();
            if (_viewAlive) _view.SetNextPageDirection();
            ChangePage(false);
        })
        .AddTo(_disposables);
    _pageController.OnResetPage()
        .Subscribe([this] {
            _pageModel.GotoPage(1);
            ChangePage(true);
        })
        .AddTo(_disposables);
    // Sets only the cursor. No page is shown until the StartRead event or a page button calls
    // ChangePage.
    _pageModel.GotoPage(1);
}

void ReadPagePresenter::Dispose() {
    if (_listener) platform::ui::GameEventMessage::RemoveListener(_listener);
    // Cleared so that a second Dispose does not remove the listener again.
    _listener = 0;
    // A change still in its delay ends there; one that is loading a recording stops at the token
    // check after the load.
    _change.Cancel();
    _disposables.Dispose();
}

void ReadPagePresenter::OnMessage(const platform::ui::GameEventMessage& message) {
    Log::Info("Received the '" + message.EventName() + "' game event.");
    if (message.EventName() == StartRead) ChangePage(true);
    if (auto* source = message.Source())
        Log::Info("The '" + message.EventName() + "' game event came from '" + source->Name() + "'.");
}

// The previous and next buttons are disabled during a change, but reset and the StartRead event
// can still arrive, so changes may overlap. A cancelled source stays cancelled, hence the new one
// for each change.
void ReadPagePresenter::ChangePage(bool instantAction) {
    _change.Cancel();
    _change = platform::async::CancellationTokenSource();
    RunChange(instantAction, _change.Token()).Forget();
}

platform::async::Task<void> ReadPagePresenter::RunChange(bool instantAction,
                                                         platform::async::CancellationToken token) {
    // Stays off until the last line. A run that is cancelled leaves without switching the buttons
    // on, because the change that replaced it does so.
    if (ReadPageController* controller = ConcreteController()) controller->ToggleButtonsEnable(false);
    if (ReadPageView* view = ConcreteView()) view->StopVoice();
    // Hides the old page's model and keeps the new one back until the delay is over.
    if (_modelsAlive) _modelController.ShowModel(-1);
    if (_viewAlive) _view.ChangeView(_pageModel.CurrentPage(), instantAction);
    if (_controllerAlive) {
        _pageController.SetButtonVisible(_pageModel.IsFirstPage(), _pageModel.IsLastPage());
        _pageController.SetPageText(_pageModel.CurrentPage(), _pageModel.TotalPages());
    }
    try {
        co_await platform::async::Delay(ModelDelay, platform::async::TimeKind::Scaled, token);
    } catch (const platform::async::OperationCanceledException&) {
        co_return;  // a newer change (or the scene's end) took over
    }
    // Read once, so the model and the recording belong to the same page even if the cursor moves
    // during the load.
    const int page = _pageModel.CurrentPage();
    if (_modelsAlive) _modelController.ShowModel(page);
    std::shared_ptr<platform::media::AudioClip> clip = co_await Project::Helper::FileHelper::GetRecord(page);
    // The load is not cancellable; a change that came meanwhile owns the page now.
    if (token.IsCancellationRequested()) co_return;
    if (!clip) Log::Info("ReadPagePresenter: page " + std::to_string(page) + " has no recording to play");
    // A page without a recording comes through here too: PlayVoice gets a null clip and the
    // buttons are switched on again.
    if (ReadPageView* view = ConcreteView()) view->PlayVoice(std::move(clip));
    if (ReadPageController* controller = ConcreteController()) controller->ToggleButtonsEnable(true);
}

}  // namespace zorp::Scene::Read::Page
