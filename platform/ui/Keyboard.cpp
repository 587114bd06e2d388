/*
 * Passes typed text to the current event system's queue and keeps the composing text in one shared
 * string, which a frame loop reset empties.
 */
#include "platform/ui/Keyboard.h"

#include "platform/engine/FrameLoop.h"
#include "platform/ui/EventSystem.h"

namespace platform::ui {
namespace {

// Never deleted, so the reset callback's pointer stays valid.
std::string& ComposingText() {
    static auto* text = [] {
        auto* created = new std::string();
        engine::FrameLoop::Get().OnReset([created] { created->clear(); });
        return created;
    }();
    return *text;
}

}  // namespace

void Keyboard::Type(std::string text) {
    EventSystem::Current().QueueText(std::move(text));
}

const std::string& Keyboard::Composition() {
    return ComposingText();
}

void Keyboard::SetComposition(std::string text) {
    ComposingText() = std::move(text);
}

}  // namespace platform::ui
