/*
 * Takes the app from its first scene to "Start". StartSequence unpacks the datasets on Android,
 * subscribes to the permission results and asks for a check; each result reaches OnPermissions,
 * which shows the popup or starts LoadScene. Opening the settings from the popup sets
 * _isOpenSettings, and when focus returns the check runs again, except on iPhone.
 */
#include "app/core/SplashView.h"

#include <exception>
#include <memory>
#include <string>

#include "app/core/SceneLoader.h"
#include "app/helpers/PopupHelper.h"
#include "platform/async/Waits.h"
#include "platform/engine/Application.h"
#include "platform/engine/Log.h"
#include "platform/engine/Scene.h"
#include "platform/engine/SceneManager.h"
#include "platform/rx/Operators.h"
#include "platform/ui/UiTweens.h"

namespace zorp::project {

using platform::engine::Application;
using platform::engine::Log;
using platform::engine::RuntimePlatform;
using platform::engine::SceneManager;

void SplashView::Start() {
    platform::async::StartRoutine(*this, StartSequence());
}

void SplashView::OnDestroy() {
    _permissions.Dispose();
}

platform::async::Routine SplashView::StartSequence() {
    co_await platform::async::Delay(kWaitSeconds);
    if (Application::Platform() == RuntimePlatform::Android) {
        ArTrack::ObbExtractor* extractor = obbExtractor.Get();
        try {
            if (!extractor) throw std::runtime_error("the splash has no dataset extractor");
            co_await extractor->Extract();
        } catch (...) {
            // Without the datasets the AR scenes find no targets, but the app itself still works:
            // go on to the permissions rather than leave the child on the splash for good.
            Log::Error("Dataset extraction failed: " +
                       platform::engine::DescribeException(std::current_exception()));
        }
    }
    if (Project::PermissionRequester* requester = permissionRequester.Get()) {
        // Subscribed before the check below, so its result is not missed. Despite the stream's
        // name, `false` is the value that lets the app go on.
        _permissions = (requester->OnHasAllPermissions() | platform::rx::TakeWhileAlive(*GameObject()))
                           .Subscribe([this](bool missing) { OnPermissions(missing); });
    }
    co_await platform::async::Delay(kWaitSeconds);
    _isOpenSettings = false;
    CheckPermissions();
}

void SplashView::CheckPermissions() {
    if (Project::PermissionRequester* requester = permissionRequester.Get())
        requester->CheckAllPermissions().Forget();
}

void SplashView::OnPermissions(bool missing) {
    if (!missing) {
        if (platform::ui::UIPopup* popup = _popup.Get()) popup->Hide();
        // A repeated check that also finds everything granted must not load "Start" twice.
        if (_loading) return;
        _loading = true;
        platform::async::StartRoutine(*this, LoadScene());
        return;
    }
    // A repeated check that still finds something missing keeps the open popup instead of stacking
    // another.
    if (_popup) return;
    // The callback may run after this view is gone; the handle then gives null, where a captured
    // `this` would dangle.
    platform::engine::Handle<SplashView> self = this;
    _popup = Project::Helper::PopupHelper::ShowPermissionPopup([self] {
        SplashView* splash = self.Get();
        if (!splash) return;
        splash->_isOpenSettings = true;
        if (Project::PermissionRequester* requester = splash->permissionRequester.Get())
            requester->OpenSettings();
    });
}

void SplashView::OnApplicationFocus(bool /*hasFocus*/) {
    platform::async::StartRoutine(*this, CheckAgainOnFocus());
}

platform::async::Routine SplashView::CheckAgainOnFocus() {
    co_await platform::async::NextFrame();
    // Focus is read a frame after the event, not taken from its argument. Leaving for the settings
    // therefore stops here with the flag still set, and the return finds it.
    if (!_isOpenSettings || !Application::HasFocus()) co_return;
    if (Application::Platform() == RuntimePlatform::IPhone) co_return;
    _isOpenSettings = false;
    CheckPermissions();
}

platform::async::Routine SplashView::LoadScene() {
    // Remembered before the load, because the active scene may be a different one by the time the
    // splash is unloaded.
    platform::engine::Handle<platform::engine::Scene> splash = SceneManager::GetActiveScene();
    auto operation = SceneManager::LoadSceneAsync(kNextScene, platform::engine::LoadSceneMode::Additive);
    operation->SetAllowSceneActivation(false);
    while (true) {
        co_await platform::async::EndOfFrame();
        if (_toProgress < 100) {
            // A held load stops at 0.9 and would stay at 90 for good, so reaching that point
            // counts as 100. Before that, a progress of 0.5 gives 50.
            _toProgress = Loading::SceneLoader::ReachedActivation(*operation)
                              ? 100
                              : static_cast<int>(operation->Progress() * 100.0f);
        }
        // Rises by at most one a frame, so even an instant load takes 100 frames, about 1.7
        // seconds at 60 frames a second.
        if (_displayProgress < _toProgress) ++_displayProgress;
        if (_toProgress == 100 && _displayProgress == 100) break;
    }
    operation->SetAllowSceneActivation(true);
    platform::ui::UiTweens::Fade(content.Get(), 0.0f, kFadeSeconds);
    if (platform::ui::UIView* splashView = view.Get()) splashView->Hide();
    // The one-second pause outlasts the 0.4-second fade, so the splash is not unloaded while still
    // visible.
    co_await platform::async::Delay(kWaitSeconds);
    if (splash) SceneManager::UnloadSceneAsync(splash.Get());
}

}  // namespace zorp::project
