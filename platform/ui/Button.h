#pragma once

#include "platform/rx/Observable.h"
#include "platform/ui/Selectable.h"

namespace platform::ui {

// A push button. Its click stream reports the user's taps only: a press and a release over the
// button while it is interactable.
class Button : public Selectable, public IPointerClickHandler {
  public:
    rx::Observable<rx::Unit> OnClickAsObservable() const { return clicked_.AsObservable(); }

    void OnPointerClick(const PointerEventData& event) override;

  private:
    rx::Subject<rx::Unit> clicked_;
};

}  // namespace platform::ui
