/*
 * Ties the wheel menu to music, scene changes and the login state. A name from the view is checked
 * against the registered scenes before a change is signalled, and the cloud model's streams switch
 * the cloud button on and off.
 */
#include "app/scenes/home/wheel/WheelPresenter.h"

#include "app/core/ChangeSceneSignal.h"
#include "platform/engine/Log.h"
#include "platform/engine/SceneManager.h"
#include "platform/ui/SoundManager.h"

namespace zorp::Scene::Home::Wheel {

using platform::rx::Unit;

void WheelPresenter::Initialize() {
    _music = platform::ui::SoundManager::Play(kMusicDatabase, kMusicSound);
    // The music ends with the scene whatever ends it (a lock period loads "Locked" from here), so
    // the next visit never starts a second copy.
    std::weak_ptr<platform::ui::SoundController> music = _music;
    // The weak pointer lets the disposer stop the music without keeping the sound controller alive
    // itself.
    Disposables.Add(platform::rx::Disposable([music] {
        if (auto playing = music.lock()) playing->Stop();
    }));
    _wheelView.OnSceneButtonClicked()
        .Subscribe([this](const std::string& name) { OnSceneButton(name); })
        .AddTo(Disposables);
    _cloudModel.OnLoginSuccess()
        .Subscribe([this](const Project::Model::CloudModel::CloudService::UserData&) {
            _wheelView.SetCloudButtonInteractable(true);
        })
        .AddTo(Disposables);
    _cloudModel.OnLoginFailure()
        .Subscribe([this](const Project::Model::CloudModel::LoginMessage&) {
            _wheelView.SetCloudButtonInteractable(false);
        })
        .AddTo(Disposables);
    _cloudModel.OnLogout()
        .Subscribe([this](const Unit&) { _wheelView.SetCloudButtonInteractable(false); })
        .AddTo(Disposables);
    // Set after the subscriptions, so the button is disabled when Initialize returns and only a
    // later success enables it.
    _wheelView.SetCloudButtonInteractable(false);
}

void WheelPresenter::OnSceneButton(const std::string& sceneName) {
    // Checked before the music stops: an unknown name leaves the menu playing and usable.
    if (!platform::engine::SceneManager::IsRegistered(sceneName)) {
        platform::engine::Log::Warning("WheelPresenter: no scene named '" + sceneName + "' to open");
        return;
    }
    if (_music) _music->Stop();
    Signal.Fire(Project::Signal::ChangeSceneSignal{sceneName});
}

}  // namespace zorp::Scene::Home::Wheel
