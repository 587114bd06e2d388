#pragma once

#include <glm/common.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

namespace platform::engine {

// An axis-aligned box given by its centre and its half size.
struct Bounds {
    glm::vec3 center{0.0f};
    glm::vec3 extents{0.0f};

    constexpr Bounds() = default;
    Bounds(glm::vec3 centre, glm::vec3 size) : center(centre), extents(size * 0.5f) {}

    glm::vec3 Size() const { return extents * 2.0f; }
    glm::vec3 Min() const { return center - extents; }
    glm::vec3 Max() const { return center + extents; }
    void SetMinMax(glm::vec3 min, glm::vec3 max) {
        center = (min + max) * 0.5f;
        extents = (max - min) * 0.5f;
    }

    // Grows the box to hold `point` (or `other`).
    void Encapsulate(glm::vec3 point) { SetMinMax(glm::min(Min(), point), glm::max(Max(), point)); }
    void Encapsulate(const Bounds& other) {
        SetMinMax(glm::min(Min(), other.Min()), glm::max(Max(), other.Max()));
    }
    // Faces count as inside.
    bool Contains(glm::vec3 point) const {
        const glm::vec3 lo = Min(), hi = Max();
        return point.x >= lo.x && point.y >= lo.y && point.z >= lo.z && point.x <= hi.x && point.y <= hi.y &&
               point.z <= hi.z;
    }

    // The box around this one after `matrix` (for local bounds seen in world space).
    Bounds Transformed(const glm::mat4& matrix) const {
        const glm::vec3 c = glm::vec3(matrix * glm::vec4(center, 1.0f));
        glm::vec3 e{0.0f};
        for (int column = 0; column < 3; ++column) e += glm::abs(glm::vec3(matrix[column])) * extents[column];
        Bounds out;
        out.center = c;
        out.extents = e;
        return out;
    }

    friend bool operator==(const Bounds&, const Bounds&) = default;
};

}  // namespace platform::engine
