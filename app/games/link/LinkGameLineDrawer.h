#pragma once

#include <glm/vec2.hpp>
#include <string>

#include "platform/engine/Behaviour.h"
#include "platform/engine/Template.h"

// The lines between linked buttons: one child per link, named "main-sub", laid from one line
// point to the other. Its origin is the lower-left of the screen in reference units.
class LinkGameLineDrawer : public platform::engine::Behaviour {
  public:
    void Init(platform::engine::Template linePrefabTemplate) { linePrefab = std::move(linePrefabTemplate); }
    void DrawLine(const std::string& id, glm::vec2 start, glm::vec2 end);
    // Degrees of the line from `from` to `to`, counter-clockwise from the x axis.
    static float TanAngle(glm::vec2 from, glm::vec2 to);
    // Removes every line whose name has `value` at position `index` of its "-" parts.
    void Clear(int index, const std::string& value);
    void ClearAll();

    platform::engine::Template linePrefab;
};
