#pragma once

#include <glm/vec2.hpp>

#include "platform/engine/GameObject.h"
#include "platform/engine/Object.h"

namespace platform::ui {

// One pointer event as the UI delivers it. Positions are screen pixels, origin lower-left.
struct PointerEventData {
    glm::vec2 position{0.0f};
    glm::vec2 pressPosition{0.0f};
    glm::vec2 delta{0.0f};                                     // since the previous event of this press
    engine::Handle<engine::GameObject> pointerCurrentRaycast;  // what lies under the pointer
    engine::Handle<engine::GameObject> pointerPress;           // what took the press
    bool dragging = false;
};

}  // namespace platform::ui
