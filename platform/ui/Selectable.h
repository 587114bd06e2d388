#pragma once

#include "platform/engine/Behaviour.h"
#include "platform/engine/Object.h"
#include "platform/rx/Observable.h"
#include "platform/ui/EventHandlers.h"

namespace platform::ui {

class Graphic;

// Base of the controls a user presses. Presses and releases are reported on its streams whenever
// they reach its object, pressable or not; what a control does with a press (a click, a toggle,
// editing) needs it to be interactable, in a group chain that allows interaction, on an active
// object. An interactable control becomes the selected object when pressed.
class Selectable : public engine::Behaviour,
                   public IPointerDownHandler,
                   public IPointerUpHandler,
                   public ISelectHandler,
                   public IDeselectHandler {
  public:
    bool Interactable() const { return interactable_; }
    void SetInteractable(bool interactable) { interactable_ = interactable; }
    // Its own flag, the canvas groups above it and its object's state together.
    bool IsInteractable() const;

    // The graphic that shows the control (optional).
    Graphic* TargetGraphic() const { return targetGraphic_.Get(); }
    void SetTargetGraphic(Graphic* graphic);

    bool IsPressed() const { return pressed_; }

    rx::Observable<PointerEventData> OnPointerDownAsObservable() const { return pointerDown_.AsObservable(); }
    rx::Observable<PointerEventData> OnPointerUpAsObservable() const { return pointerUp_.AsObservable(); }

    void OnPointerDown(const PointerEventData& event) override;
    void OnPointerUp(const PointerEventData& event) override;
    void OnSelect() override {}
    void OnDeselect() override {}

  protected:
    void OnDisable() override;

  private:
    bool interactable_ = true;
    bool pressed_ = false;
    engine::Handle<Graphic> targetGraphic_;
    rx::Subject<PointerEventData> pointerDown_;
    rx::Subject<PointerEventData> pointerUp_;
};

}  // namespace platform::ui
