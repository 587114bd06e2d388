#pragma once

#include <memory>
#include <string>

#include "platform/engine/AsyncOperation.h"
#include "platform/engine/Behaviour.h"
#include "platform/engine/Object.h"
#include "platform/engine/SceneManager.h"
#include "platform/rx/Observable.h"

namespace platform::ui {

class Progressor;

// Loads a scene asynchronously through the engine's SceneManager and reports the load's progress
// (0 to 0.9 while loading, 1 once done) to its progress indicator and its progress stream, once
// a frame while the progress changes. With scene activation held back the load waits at 0.9 until
// SetAllowSceneActivation(true).
class SceneLoader : public engine::Behaviour {
  public:
    Progressor* GetProgressor() const { return progressor_.Get(); }
    void SetProgressor(Progressor* progressor);
    bool AllowSceneActivation() const { return allowActivation_; }
    void SetAllowSceneActivation(bool allow);

    void LoadSceneAsync(const std::string& sceneName,
                        engine::LoadSceneMode mode = engine::LoadSceneMode::Single);
    bool IsLoading() const { return operation_ && !operation_->IsDone(); }
    float Progress() const { return progress_; }
    const std::string& SceneName() const { return sceneName_; }

    rx::Observable<float> OnProgressChanged() const { return progressChanged_.AsObservable(); }
    // The scene's name once its load is done (while this loader still exists).
    rx::Observable<std::string> OnLoadFinished() const { return finished_.AsObservable(); }

  protected:
    void Update() override;

  private:
    void Report(float progress);

    engine::Handle<Progressor> progressor_;
    bool allowActivation_ = true;
    std::shared_ptr<engine::AsyncOperation> operation_;
    std::string sceneName_;
    float progress_ = 0.0f;
    rx::Subject<float> progressChanged_;
    rx::Subject<std::string> finished_;
};

}  // namespace platform::ui
