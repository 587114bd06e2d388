#include "app/scenes/start/StartPresenter.h"

#include <memory>

#include "app/core/ChangeSceneSignal.h"
#include "app/core/DateTime.h"
#include "app/helpers/PopupHelper.h"
#include "platform/ar/ArRuntime.h"
#include "platform/engine/Application.h"
#include "platform/rx/FrameStreams.h"

namespace zorp::Scene::Start {

StartPresenter::StartPresenter(platform::di::SignalBus& signal, StartView& startView,
                               Project::Model::LockModel& lockModel, Project::Model::UserModel& userModel)
    : BasePresenter(signal), _startView(startView), _lockModel(lockModel), _userModel(userModel) {}

void StartPresenter::Initialize() {
    if (platform::ui::Text* label = _startView.versionLabel.Get()) {
        label->SetText("Version " + platform::engine::Application::Version());
    }
    // The popup lives in a layer of its own: its button must not reach a presenter already disposed.
    Project::Helper::PopupHelper::ShowArHintPopup(Guard([this] {
        // The wait is one of this presenter's subscriptions, so it ends with the scene.
        platform::rx::Timer(kArStartDelaySeconds)
            .Subscribe([this] {
                platform::ar::ArRuntime::Initialize();
                CheckLock();
            })
            .AddTo(Disposables);
    }));
}

void StartPresenter::CheckLock() {
    if (_lockModel.ActiveLock()) {
        if (_lockModel.IsLocked() && _lockModel.CheckLocked()) {
            _lockModel.Lock();
        } else {
            _lockModel.Unlock();
        }
        return;
    }
    _userModel.SetUnlockTime(Core::DateTime::MinValue());
    _userModel.SetLockedTime(Core::DateTime::MaxValue());
    _userModel.SetIsLocked(false);
    Signal.Fire(Project::Signal::ChangeSceneSignal{"Home"});
}

}  // namespace zorp::Scene::Start
