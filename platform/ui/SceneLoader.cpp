/*
 * Starts a scene load, polls its progress in Update and passes changes through Report to the
 * progressor and the stream. The completion callback reports 1 and then announces the scene's
 * name.
 */
#include "platform/ui/SceneLoader.h"

#include "platform/ui/Progressor.h"

namespace platform::ui {

void SceneLoader::SetProgressor(Progressor* progressor) {
    progressor_ = progressor;
}

void SceneLoader::SetAllowSceneActivation(bool allow) {
    allowActivation_ = allow;
    if (operation_) operation_->SetAllowSceneActivation(allow);
}

void SceneLoader::LoadSceneAsync(const std::string& sceneName, engine::LoadSceneMode mode) {
    sceneName_ = sceneName;
    // Differs from any real progress, so the first Report of a new load always gets through.
    progress_ = -1.0f;
    operation_ = engine::SceneManager::LoadSceneAsync(sceneName, mode);
    // Applies a hold that was set before the load began.
    operation_->SetAllowSceneActivation(allowActivation_);
    Report(operation_->Progress());
    const engine::Handle<SceneLoader> self(this);
    operation_->OnCompleted([self](engine::AsyncOperation& op) {
        SceneLoader* loader = self.Get();
        if (!loader) return;
        loader->Report(1.0f);
        // Checked again, since a subscriber to the progress may have destroyed this loader.
        if (loader->IsAlive()) loader->finished_.OnNext(op.SceneName());
    });
}

void SceneLoader::Update() {
    if (operation_ && !operation_->IsDone()) Report(operation_->Progress());
}

void SceneLoader::Report(float progress) {
    if (progress == progress_) return;
    progress_ = progress;
    if (Progressor* progressor = progressor_.Get()) progressor->SetValue(progress);
    progressChanged_.OnNext(progress);
}

}  // namespace platform::ui
