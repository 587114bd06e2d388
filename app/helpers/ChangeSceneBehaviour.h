#pragma once

#include "app/core/GlobalData.h"
#include "platform/engine/Behaviour.h"
#include "platform/rx/Disposable.h"

// A scene button: 0.4 s after the last click on the button of its object it opens the scene of
// SceneName through the loading scene.
class ChangeSceneBehaviour : public platform::engine::Behaviour {
  public:
    static constexpr double kDebounceSeconds = 0.4;

    GlobalData::SceneName SceneName = GlobalData::SceneName::Home;

  protected:
    void Start() override;
    void OnDestroy() override;

  private:
    platform::rx::Disposable clicks_;
};
