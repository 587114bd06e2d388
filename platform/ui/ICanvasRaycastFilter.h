#pragma once

#include <glm/vec2.hpp>

namespace platform::ui {

// A component on a graphic's object or above it that can turn pointer hits away; asked by the
// hit test for every graphic under the point.
class ICanvasRaycastFilter {
  public:
    virtual ~ICanvasRaycastFilter() = default;
    virtual bool IsRaycastLocationValid(glm::vec2 screenPoint) const = 0;
};

}  // namespace platform::ui
