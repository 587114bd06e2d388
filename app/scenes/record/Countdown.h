#pragma once

#include "platform/engine/Behaviour.h"
#include "platform/engine/Object.h"
#include "platform/tween/Sequence.h"
#include "platform/ui/Image.h"

namespace zorp::Scene::Record::Component {

// The 3-2-1 inside the "Countdown" popup: each digit grows in and shrinks away in turn over
// 3.2 s, then the popup that encloses it hides. Enabling it replays the count from the 3.
class Countdown : public platform::engine::Behaviour {
  public:
    static constexpr float Duration = 3.2f;

    platform::engine::Handle<platform::ui::Image> num3;
    platform::engine::Handle<platform::ui::Image> num2;
    platform::engine::Handle<platform::ui::Image> num1;

  protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

  private:
    platform::tween::Sequence _sequence;
};

}  // namespace zorp::Scene::Record::Component
