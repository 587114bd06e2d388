/*
 * Sends each named event through one process-wide listener list, which is built on first use and
 * never freed; a frame loop reset empties the list but keeps the object, so the reference from
 * Listeners() stays valid.
 */
#include "platform/ui/GameEventMessage.h"

#include "platform/engine/HandlerList.h"

namespace platform::ui {
namespace {

engine::HandlerList<const GameEventMessage&>& Listeners() {
    static auto* listeners = [] {
        auto* created = new engine::HandlerList<const GameEventMessage&>();
        engine::FrameLoop::Get().OnReset([created] { created->Clear(); });
        return created;
    }();
    return *listeners;
}

}  // namespace

void GameEventMessage::SendEvent(std::string eventName, engine::GameObject* source) {
    const GameEventMessage message(std::move(eventName), source);
    Listeners().Invoke("Game event", message);
}

engine::HookId GameEventMessage::AddListener(Listener listener) {
    return Listeners().Add(std::move(listener));
}

void GameEventMessage::RemoveListener(engine::HookId id) {
    Listeners().Remove(id);
}

}  // namespace platform::ui
