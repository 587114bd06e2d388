#pragma once

#include <functional>
#include <string>
#include <vector>

namespace platform::engine {

// A scene load or unload under way. Progress rises over a few frames; a load whose activation
// is held stops at 0.9 until SetAllowSceneActivation(true), then reaches 1 and is done in the
// next SceneLoading phase.
class AsyncOperation {
public:
    explicit AsyncOperation(std::string sceneName) : sceneName_(std::move(sceneName)) {}
    AsyncOperation(const AsyncOperation&) = delete;
    AsyncOperation& operator=(const AsyncOperation&) = delete;

    const std::string& SceneName() const { return sceneName_; }
    float Progress() const { return progress_; }
    bool IsDone() const { return done_; }
    // Done without doing anything: the scene is not registered, not loaded, or the last one.
    bool Failed() const { return failed_; }

    bool AllowSceneActivation() const { return allowSceneActivation_; }
    void SetAllowSceneActivation(bool allow) { allowSceneActivation_ = allow; }

    // Called once when the operation is done; at once when it already is.
    void OnCompleted(std::function<void(AsyncOperation&)> callback);

    // Used by SceneManager.
    void SetProgress(float progress) { progress_ = progress; }
    void Complete(bool failed = false);

private:
    std::string sceneName_;
    float progress_ = 0.0f;
    bool done_ = false;
    bool failed_ = false;
    bool allowSceneActivation_ = true;
    std::vector<std::function<void(AsyncOperation&)>> completed_;
};

}  // namespace platform::engine
