/*
 * Moves to another scene by way of the loading scene. The static LoadScene leaves the target and a
 * request flag in static members, which outlast the scene change, and the loader in the new scene
 * picks them up. Two parts then run side by side: the routine follows the load and sets
 * _fillTarget, while Update moves the bar toward it.
 */
#include "app/core/SceneLoader.h"

#include "platform/async/Waits.h"
#include "platform/engine/Application.h"
#include "platform/engine/FrameLoop.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/Time.h"

namespace zorp::Loading {

using platform::engine::Application;
using platform::engine::LoadSceneMode;
using platform::engine::SceneManager;

bool SceneLoader::ReachedActivation(const platform::engine::AsyncOperation& operation) {
    return operation.IsDone() || operation.Progress() >= kActivationProgress;
}

void SceneLoader::LoadScene(const std::string& sceneToLoad) {
    // The target lasts the run; a loop reset (a new test) starts without one.
    static const platform::engine::HookId forget = platform::engine::FrameLoop::Get().OnReset([] {
        _sceneToLoad.clear();
        _loadRequested = false;
    });
    (void)forget;
    _sceneToLoad = sceneToLoad;
    _loadRequested = true;
    Application::SetBackgroundLoadingPriority(platform::engine::ThreadPriority::High);
    SceneManager::LoadScene(LoadingSceneName, LoadSceneMode::Single);
}

// Lands exactly on the goal: 0.9 toward 1 by 0.25 gives 1, not 1.15. LoadAsynchronously relies on
// this when it compares the fill with 1.0f.
float SceneLoader::Approach(float from, float to, float amount) {
    if (from < to) return from + amount < to ? from + amount : to;
    return from - amount > to ? from - amount : to;
}

void SceneLoader::Awake() {
    // Copied here because Start clears the shared flag.
    _openedByLoadScene = _loadRequested;
}

void SceneLoader::Start() {
    // The loading scene also carries the scene-change signal's LoadingView: only one of the two
    // roads may load, the one that opened the scene.
    if (_sceneToLoad.empty() || !_openedByLoadScene) return;
    // Left set, it would make a later opening by the other road look like one of LoadScene's.
    _loadRequested = false;
    platform::async::StartRoutine(*this, LoadAsynchronously());
}

void SceneLoader::Update() {
    if (platform::ui::Image* bar = LoadingProgressBar.Get()) {
        bar->SetFillAmount(
            Approach(bar->FillAmount(), _fillTarget, ProgressBarSpeed * platform::engine::Time::DeltaTime()));
    }
}

float SceneLoader::Fill() const {
    // Without a bar there is nothing to wait for.
    const platform::ui::Image* bar = LoadingProgressBar.Get();
    return bar ? bar->FillAmount() : _fillTarget;
}

platform::async::Routine SceneLoader::LoadAsynchronously() {
    LoadingSetup();
    _asyncOperation = SceneManager::LoadSceneAsync(_sceneToLoad, LoadSceneMode::Single);
    // Holds the new scene back until the bar is full. Progress then stops at 0.9, so the last
    // tenth of the bar is set by hand after the loop.
    _asyncOperation->SetAllowSceneActivation(false);
    while (!ReachedActivation(*_asyncOperation)) {
        _fillTarget = _asyncOperation->Progress();
        co_await platform::async::NextFrame();
    }
    _fillTarget = 1.0f;
    while (Fill() != 1.0f) co_await platform::async::NextFrame();
    LoadingComplete();
    co_await platform::async::Delay(LoadCompleteDelay);
    _asyncOperation->SetAllowSceneActivation(true);
}

void SceneLoader::LoadingSetup() {
    _fillTarget = 0.0f;
    if (platform::ui::Image* bar = LoadingProgressBar.Get()) bar->SetFillAmount(0.0f);
}

// Hook for subclasses, called when the bar is full and before the closing pause.
void SceneLoader::LoadingComplete() {}

}  // namespace zorp::Loading
