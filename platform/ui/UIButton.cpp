/*
 * Turns each click of the Button on the same object into the configured game events, sent in list
 * order, followed by its own click event.
 */
#include "platform/ui/UIButton.h"

#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/ui/Button.h"
#include "platform/ui/GameEventMessage.h"

namespace platform::ui {

Button* UIButton::GetButton() const {
    return GetComponent<Button>();
}

bool UIButton::Interactable() const {
    Button* button = GetButton();
    return button && button->Interactable();
}

void UIButton::SetInteractable(bool interactable) {
    if (Button* button = GetButton()) button->SetInteractable(interactable);
}

void UIButton::Awake() {
    Button* button = GetButton();
    if (!button) {
        engine::Log::Warning("UIButton '" + GameObject()->Name() + "' has no button on its object");
        return;
    }
    // The callback holds a handle, not this, so a click arriving after destruction finds null and
    // does nothing.
    const engine::Handle<UIButton> self(this);
    subscription_ = button->OnClickAsObservable().Subscribe([self] {
        UIButton* ui = self.Get();
        if (!ui) return;
        // Iterates a copy because an event's receiver may replace gameEvents_.
        for (const std::string& event : std::vector<std::string>(ui->gameEvents_)) {
            GameEventMessage::SendEvent(event, ui->GameObject());
        }
        if (self) ui->clicked_.OnNext(rx::Unit{});
    });
}

void UIButton::OnDestroy() {
    subscription_.Dispose();
}

}  // namespace platform::ui
