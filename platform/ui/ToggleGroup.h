#pragma once

#include <vector>

#include "platform/engine/Behaviour.h"
#include "platform/engine/Object.h"

namespace platform::ui {

class Toggle;

// At most one of its toggles is on; without allow-switch-off, once one is on one stays on.
class ToggleGroup : public engine::Behaviour {
  public:
    bool AllowSwitchOff() const { return allowSwitchOff_; }
    void SetAllowSwitchOff(bool allow) { allowSwitchOff_ = allow; }

    bool AnyTogglesOn() const;
    std::vector<Toggle*> ActiveToggles() const;
    std::vector<Toggle*> Toggles() const;
    // Switches every toggle off (telling their value-changed streams), allowed or not.
    void SetAllTogglesOff();

  private:
    friend class Toggle;
    void Register(Toggle* toggle);
    void Unregister(Toggle* toggle);
    // `toggle` went on: the others go off.
    void NotifyToggleOn(Toggle* toggle, bool notify);

    bool allowSwitchOff_ = false;
    std::vector<engine::Handle<Toggle>> toggles_;
};

}  // namespace platform::ui
