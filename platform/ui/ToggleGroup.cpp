/*
 * Holds its toggles as handles, skips dead ones when listing them, and switches the rest off when
 * a member reports going on.
 */
#include "platform/ui/ToggleGroup.h"

#include <algorithm>

#include "platform/ui/Toggle.h"

namespace platform::ui {

bool ToggleGroup::AnyTogglesOn() const {
    return !ActiveToggles().empty();
}

std::vector<Toggle*> ToggleGroup::ActiveToggles() const {
    std::vector<Toggle*> on;
    for (Toggle* t : Toggles()) {
        if (t->IsOn()) on.push_back(t);
    }
    return on;
}

std::vector<Toggle*> ToggleGroup::Toggles() const {
    std::vector<Toggle*> live;
    for (const auto& handle : toggles_) {
        if (Toggle* t = handle.Get()) live.push_back(t);
    }
    return live;
}

void ToggleGroup::SetAllTogglesOff() {
    const bool allow = allowSwitchOff_;
    // Set would refuse to switch off the last toggle that is on, so the rule is lifted for the
    // loop.
    allowSwitchOff_ = true;
    for (Toggle* t : Toggles()) t->SetIsOn(false);
    allowSwitchOff_ = allow;
}

void ToggleGroup::Register(Toggle* toggle) {
    if (std::none_of(toggles_.begin(), toggles_.end(), [&](const auto& h) { return h.Get() == toggle; })) {
        toggles_.emplace_back(toggle);
    }
}

void ToggleGroup::Unregister(Toggle* toggle) {
    std::erase_if(toggles_, [&](const auto& h) { return !h || h.Get() == toggle; });
}

void ToggleGroup::NotifyToggleOn(Toggle* toggle, bool notify) {
    for (Toggle* other : Toggles()) {
        if (other == toggle || !other->IsOn()) continue;
        // Written directly rather than through Set, so the keep-one-on rule is not consulted;
        // valueChanged_ must therefore be told here.
        other->isOn_ = false;
        other->ShowState();
        if (notify) other->valueChanged_.OnNext(false);
    }
}

}  // namespace platform::ui
