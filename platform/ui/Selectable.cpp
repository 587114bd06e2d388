/*
 * Tracks whether a control is held down and passes pointer events on to its streams; a press also
 * makes an interactable control the selected object, and disabling it clears both the press and
 * the selection.
 */
#include "platform/ui/Selectable.h"

#include "platform/engine/GameObject.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Graphic.h"

namespace platform::ui {

bool Selectable::IsInteractable() const {
    return interactable_ && IsActiveAndEnabled() && CanvasGroup::InheritedInteractable(*this);
}

void Selectable::SetTargetGraphic(Graphic* graphic) {
    targetGraphic_ = graphic;
}

void Selectable::OnPointerDown(const PointerEventData& event) {
    pressed_ = true;
    if (IsInteractable()) EventSystem::Current().SetSelectedGameObject(GameObject());
    // Selection changes first, so the press is emitted only if this object is still alive
    // afterwards.
    if (IsAlive()) pointerDown_.OnNext(event);
}

void Selectable::OnPointerUp(const PointerEventData& event) {
    pressed_ = false;
    pointerUp_.OnNext(event);
}

void Selectable::OnDisable() {
    pressed_ = false;
    EventSystem& events = EventSystem::Current();
    if (events.CurrentSelectedGameObject() == GameObject()) events.SetSelectedGameObject(nullptr);
}

}  // namespace platform::ui
