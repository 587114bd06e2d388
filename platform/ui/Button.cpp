/*
 * Publishes a click on the button's stream while it is interactable.
 */
#include "platform/ui/Button.h"

namespace platform::ui {

void Button::OnPointerClick(const PointerEventData& /*event*/) {
    if (!IsInteractable()) return;
    clicked_.OnNext(rx::Unit{});
}

}  // namespace platform::ui
