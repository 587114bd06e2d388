#pragma once

#include <memory>
#include <string>

#include "platform/async/Routine.h"
#include "platform/engine/AsyncOperation.h"
#include "platform/engine/Behaviour.h"
#include "platform/engine/Object.h"
#include "platform/ui/Image.h"

namespace zorp::Loading {

// The scene buttons' road to another scene: LoadScene remembers the target and opens the
// "Loading" scene at once; a SceneLoader there loads the target behind a fill bar and lets it in
// once the bar is full and a short pause has passed.
class SceneLoader : public platform::engine::Behaviour {
  public:
    static constexpr const char* LoadingSceneName = "Loading";

    platform::engine::Handle<platform::ui::Image> LoadingProgressBar;
    float ProgressBarSpeed = 2.0f;   // fill units per second
    float LoadCompleteDelay = 0.5f;  // seconds of scaled time

    static void LoadScene(const std::string& sceneToLoad);
    // The target remembered by the last LoadScene ("" before any).
    static const std::string& SceneToLoad() { return _sceneToLoad; }
    // Whether the "Loading" scene being opened was asked for by LoadScene (rather than by the
    // scene-change signal's road, whose LoadingView then does the loading). Read it in Awake.
    static bool OpenedByLoadScene() { return _loadRequested; }

    // `from` moved toward `to` by at most `amount`, never past it.
    static float Approach(float from, float to, float amount);

    float FillTarget() const { return _fillTarget; }

    // The progress at which a load with held activation waits.
    static constexpr float kActivationProgress = 0.9f;
    // Whether `operation` has got as far as it goes while its activation is held (or is done).
    static bool ReachedActivation(const platform::engine::AsyncOperation& operation);

  protected:
    void Awake() override;
    void Start() override;
    void Update() override;
    virtual platform::async::Routine LoadAsynchronously();
    virtual void LoadingSetup();
    virtual void LoadingComplete();

  private:
    float Fill() const;

    std::shared_ptr<platform::engine::AsyncOperation> _asyncOperation;
    static inline std::string _sceneToLoad;
    static inline bool _loadRequested = false;
    bool _openedByLoadScene = false;
    float _fillTarget = 0.0f;
};

}  // namespace zorp::Loading
