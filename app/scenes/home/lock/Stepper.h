#pragma once

#include <functional>

#include "platform/engine/Behaviour.h"
#include "platform/engine/Object.h"
#include "platform/rx/Disposable.h"
#include "platform/rx/Observable.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"

namespace zorp::Scene::Home::Lock {

// A whole number from 1 to 60 between a decrement and an increment button. A tap steps by one;
// holding a button for half a second repeats the step on every tick until it is released.
class Stepper : public platform::engine::Behaviour {
  public:
    static constexpr float kHoldSeconds = 0.5f;
    static constexpr double kTickSeconds = 0.02;

    // Raised by every step with the value after it, also when the value did not change.
    platform::rx::Subject<int> onValueChanged;

    int Minimum() const { return 1; }
    int Maximum() const { return 60; }
    int Step() const { return 1; }
    bool Wrap() const { return false; }
    // Writing it neither clamps, shows nor notifies; DoStep(0) does.
    int Value = 30;

    platform::engine::Handle<platform::ui::Button> decrementButton;
    platform::engine::Handle<platform::ui::Button> incrementButton;
    platform::engine::Handle<platform::ui::Text> displayText;

    void DoStep(int amount);
    void StepUp() { DoStep(Step()); }
    void StepDown() { DoStep(-Step()); }
    void SetValue(int v) {
        Value = v;
        DoStep(0);
    }
    // Hold-to-repeat on `btn`: after `duration` seconds of a press, `action` on every tick.
    void SetButtonKeepDown(platform::ui::Button* btn, std::function<void()> action, float duration);

  protected:
    void Start() override;
    void OnDestroy() override;

  private:
    platform::rx::CompositeDisposable _bindings;
};

}  // namespace zorp::Scene::Home::Lock
