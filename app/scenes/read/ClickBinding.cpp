/*
 * Adds a component to the button's own object that subscribes to its taps in Start and lets go in
 * OnDestroy. SendEvent is built on Call, so both kinds of binding run through onClick.
 */
#include "app/scenes/read/ClickBinding.h"

#include <string>

#include "platform/engine/GameObject.h"
#include "platform/ui/GameEventMessage.h"

namespace zorp::Scene::Read {

ClickBinding* ClickBinding::SendEvent(platform::ui::Button& button, const std::string& eventName) {
    // The closure keeps a handle, resolved at tap time, and not a raw pointer.
    const platform::engine::Handle<platform::engine::GameObject> source(button.GameObject());
    return Call(button,
                [source, eventName] { platform::ui::GameEventMessage::SendEvent(eventName, source.Get()); });
}

ClickBinding* ClickBinding::Call(platform::ui::Button& button, std::function<void()> call) {
    auto* binding = button.GameObject()->AddComponent<ClickBinding>();
    binding->button = &button;
    binding->onClick = std::move(call);
    return binding;
}

void ClickBinding::Start() {
    if (auto* own = button.Get()) {
        _click = own->OnClickAsObservable().Subscribe([this] {
            // Read at each tap, so a call assigned after Start still takes effect.
            if (onClick) onClick();
        });
    }
}

void ClickBinding::OnDestroy() {
    _click.Dispose();
}

}  // namespace zorp::Scene::Read
