#pragma once

#include "platform/engine/Behaviour.h"
#include "platform/engine/Object.h"
#include "platform/rx/Disposable.h"
#include "platform/ui/Toggle.h"

namespace zorp::Scene::Home::Circle {

// The language circle: simplified or traditional Chinese for what the app shows. The stored
// language code is not touched.
class CircleView : public platform::engine::Behaviour {
  public:
    platform::engine::Handle<platform::ui::Toggle> cnToggle;
    platform::engine::Handle<platform::ui::Toggle> twToggle;

  protected:
    void Start() override;
    void OnDestroy() override { _subscriptions.Clear(); }

  private:
    platform::rx::CompositeDisposable _subscriptions;
};

}  // namespace zorp::Scene::Home::Circle
