#pragma once

#include "platform/engine/Object.h"
#include "platform/rx/Observable.h"
#include "platform/ui/Selectable.h"

namespace platform::ui {

class Graphic;
class ToggleGroup;

// An on/off control. A user tap on an interactable toggle flips it (a toggle of a group that
// does not allow switching off stays on) and then reports the state it is left in: clicked-on or
// clicked-off. States set by code emit nothing on those two streams. The value-changed stream
// reports every change of the state, by the user, by code or by its group; it does not start
// with the current state.
class Toggle : public Selectable, public IPointerClickHandler {
  public:
    bool IsOn() const { return isOn_; }
    // Sets the state as code does: the group keeps its rule, the value-changed stream is told.
    void SetIsOn(bool on);
    // Sets the state without telling anyone (the group still switches the others off).
    void SetIsOnWithoutNotify(bool on);

    ToggleGroup* Group() const { return group_.Get(); }
    // Joins `group` (null: none); a toggle that is on makes the group switch the others off.
    void SetGroup(ToggleGroup* group);

    // The on look: enabled exactly while the toggle is on (optional).
    Graphic* CheckGraphic() const { return graphic_.Get(); }
    void SetCheckGraphic(Graphic* graphic);

    rx::Observable<bool> OnValueChangedAsObservable() const { return valueChanged_.AsObservable(); }
    rx::Observable<rx::Unit> OnClickedOn() const { return clickedOn_.AsObservable(); }
    rx::Observable<rx::Unit> OnClickedOff() const { return clickedOff_.AsObservable(); }

    void OnPointerClick(const PointerEventData& event) override;

  protected:
    void OnDestroy() override;

  private:
    friend class ToggleGroup;
    void Set(bool on, bool notify);
    void ShowState();

    bool isOn_ = false;
    engine::Handle<ToggleGroup> group_;
    engine::Handle<Graphic> graphic_;
    rx::Subject<bool> valueChanged_;
    rx::Subject<rx::Unit> clickedOn_;
    rx::Subject<rx::Unit> clickedOff_;
};

}  // namespace platform::ui
