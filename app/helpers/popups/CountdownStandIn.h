#pragma once

#include "platform/engine/Behaviour.h"
#include "platform/engine/Object.h"
#include "platform/tween/Sequence.h"
#include "platform/ui/Image.h"

namespace zorp::Project::Helper {

// The "Countdown" template's own count until the Record scene gives the template its real one:
// the digits 3, 2 and 1 show one after the other and 3.2 s after it is enabled the popup that
// encloses it hides. Enabling it again starts the count over; disabling it stops the count.
class CountdownStandIn : public platform::engine::Behaviour {
  public:
    static constexpr float kDuration = 3.2f;

    platform::engine::Handle<platform::ui::Image> num3;
    platform::engine::Handle<platform::ui::Image> num2;
    platform::engine::Handle<platform::ui::Image> num1;

  protected:
    void OnEnable() override;
    void OnDisable() override;

  private:
    void ShowOnly(const platform::engine::Handle<platform::ui::Image>& digit);

    platform::tween::Sequence sequence_;
};

}  // namespace zorp::Project::Helper
