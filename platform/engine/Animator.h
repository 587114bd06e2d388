#pragma once

#include <set>
#include <string>
#include <string_view>

#include "platform/engine/Behaviour.h"

namespace platform::engine {

// The parameters side of an animation controller: named triggers that stay set until the
// controller (or a caller) resets them. Clips and states are not modelled.
class Animator : public Behaviour {
  public:
    void SetTrigger(std::string_view name);
    void ResetTrigger(std::string_view name);
    bool IsTriggerSet(std::string_view name) const;
    // How many times SetTrigger was called for `name`.
    int TriggerCount(std::string_view name) const;

  private:
    std::set<std::string, std::less<>> set_;
    std::multiset<std::string, std::less<>> fired_;
};

}  // namespace platform::engine
