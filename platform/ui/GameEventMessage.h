#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "platform/engine/FrameLoop.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Object.h"

namespace platform::ui {

// A named UI event, with the object that sent it when there is one. Every listener receives every
// event, synchronously and in the order the listeners were added; a listener removed meanwhile is
// not called any more. A loop reset drops every listener.
class GameEventMessage {
  public:
    using Listener = std::function<void(const GameEventMessage& message)>;

    explicit GameEventMessage(std::string eventName, engine::GameObject* source = nullptr)
        : eventName_(std::move(eventName)), source_(source) {}

    const std::string& EventName() const { return eventName_; }
    // Null when the event named no sender, or the sender is gone.
    engine::GameObject* Source() const { return source_.Get(); }
    bool HasSource() const { return static_cast<bool>(source_); }

    static void SendEvent(std::string eventName, engine::GameObject* source = nullptr);
    static engine::HookId AddListener(Listener listener);
    static void RemoveListener(engine::HookId id);

  private:
    std::string eventName_;
    engine::Handle<engine::GameObject> source_;
};

}  // namespace platform::ui
