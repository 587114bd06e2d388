/*
 * Picks what the reading scene opens with and turns the home event into a scene change. Initialize
 * checks the recordings of all pages and switches the start view's two contents; from then on each
 * game event reaches OnMessage, which acts only on BackToHome. InjectFields must run before such
 * an event, as OnBackToHome uses the signal bus.
 */
#include "app/scenes/read/ReadPresenter.h"

#include "app/core/ChangeSceneSignal.h"
#include "app/core/GlobalData.h"
#include "app/helpers/FileHelper.h"
#include "platform/di/Container.h"
#include "platform/engine/Log.h"

namespace zorp::Scene::Read {

using platform::engine::Log;

ReadPresenter::ReadPresenter(ReadStartView& startView, Page::ReadPageView& readPageView)
    : _startView(&startView), _readPageView(&readPageView) {}

void ReadPresenter::InjectFields(platform::di::Container& container) {
    _signal = &container.Resolve<platform::di::SignalBus>();
}

void ReadPresenter::Initialize() {
    _listener = platform::ui::GameEventMessage::AddListener(
        [this](const platform::ui::GameEventMessage& message) { OnMessage(message); });
    // Pages count from 1: a book of 13 asks about 1 to 13, and a missing view passes a total of 0.
    const int total = _readPageView ? _readPageView->TotalPages() : 0;
    const bool all = Project::Helper::FileHelper::HasAllRecorded(1, total);
    if (ReadStartView* view = _startView.Get()) {
        if (auto* content = view->startContent.Get()) content->SetActive(all);
        if (auto* content = view->askContent.Get()) content->SetActive(!all);
    }
}

void ReadPresenter::Dispose() {
    if (_listener) platform::ui::GameEventMessage::RemoveListener(_listener);
    // Zero marks the listener as removed, so a second Dispose skips the removal.
    _listener = 0;
    _disposables.Dispose();
}

void ReadPresenter::OnMessage(const platform::ui::GameEventMessage& message) {
    Log::Info("Received the '" + message.EventName() + "' game event.");
    if (message.EventName() == BackToHome) OnBackToHome();
    if (auto* source = message.Source())
        Log::Info("The '" + message.EventName() + "' game event came from '" + source->Name() + "'.");
}

void ReadPresenter::OnBackToHome() {
    _signal->Fire(Project::Signal::ChangeSceneSignal{GlobalData::ToString(GlobalData::SceneName::Home)});
}

}  // namespace zorp::Scene::Read
