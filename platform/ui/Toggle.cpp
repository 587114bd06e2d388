/*
 * Routes state changes from code and from taps through Set, which applies the group's keep-one-on
 * rule, updates the check graphic, has the group switch the others off and only then tells
 * listeners.
 */
#include "platform/ui/Toggle.h"

#include "platform/ui/Graphic.h"
#include "platform/ui/ToggleGroup.h"

namespace platform::ui {

void Toggle::SetIsOn(bool on) {
    Set(on, true);
}

void Toggle::SetIsOnWithoutNotify(bool on) {
    Set(on, false);
}

void Toggle::SetGroup(ToggleGroup* group) {
    if (ToggleGroup* old = group_.Get()) old->Unregister(this);
    group_ = group;
    if (group) {
        group->Register(this);
        if (isOn_) group->NotifyToggleOn(this, true);
    }
}

void Toggle::SetCheckGraphic(Graphic* graphic) {
    graphic_ = graphic;
    ShowState();
}

void Toggle::Set(bool on, bool notify) {
    ToggleGroup* group = group_.Get();
    // A group that may not be left empty keeps its last toggle on.
    if (!on && isOn_ && group && group->IsActiveAndEnabled() && !group->AllowSwitchOff()) {
        bool othersOn = false;
        for (Toggle* t : group->ActiveToggles()) othersOn = othersOn || t != this;
        if (!othersOn) return;
    }
    if (on == isOn_) return;
    isOn_ = on;
    ShowState();
    if (on && group) group->NotifyToggleOn(this, notify);
    // The group's switch-offs above run other toggles' handlers, which may have destroyed this
    // one.
    if (notify && IsAlive()) valueChanged_.OnNext(isOn_);
}

void Toggle::ShowState() {
    if (Graphic* g = graphic_.Get()) g->SetEnabled(isOn_);
}

void Toggle::OnPointerClick(const PointerEventData& /*event*/) {
    if (!IsInteractable()) return;
    Set(!isOn_, true);
    if (!IsAlive()) return;
    // A refused tap still reports: tapping the only toggle that is on in a group that forbids
    // switching off leaves isOn_ true and emits clicked-on again.
    if (isOn_) {
        clickedOn_.OnNext(rx::Unit{});
    } else {
        clickedOff_.OnNext(rx::Unit{});
    }
}

void Toggle::OnDestroy() {
    if (ToggleGroup* group = group_.Get()) group->Unregister(this);
}

}  // namespace platform::ui
