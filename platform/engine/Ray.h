#pragma once

#include <glm/geometric.hpp>
#include <glm/vec3.hpp>

namespace platform::engine {

// A half line from `origin` along `direction` (kept unit length).
struct Ray {
    glm::vec3 origin{0.0f};
    glm::vec3 direction{0.0f, 0.0f, 1.0f};

    Ray() = default;
    // A zero direction keeps the default forward one.
    Ray(glm::vec3 from, glm::vec3 towards) : origin(from) {
        const float length = glm::length(towards);
        if (length > 0.0f) direction = towards / length;
    }

    glm::vec3 GetPoint(float distance) const { return origin + direction * distance; }
};

}  // namespace platform::engine
