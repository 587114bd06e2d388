#include "platform/ui/Keyboard.h"

#include "platform/ui/EventSystem.h"

namespace platform::ui {

void Keyboard::Type(std::string text) {
    EventSystem::Current().QueueText(std::move(text));
}

}  // namespace platform::ui
