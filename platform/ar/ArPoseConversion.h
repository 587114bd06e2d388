#pragma once

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "platform/ar/TargetPose.h"

namespace platform::ar {

// A target's placement in the scene with the AR camera at the origin looking along +Z (y up).
struct ScenePose {
    glm::vec3 position{0.0f};
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
};

// OpenCV camera coordinates (y down) become scene coordinates (y up), and the target's own frame
// (y down the sheet, z into it) becomes the target object's (z up the page, y out of the print).
ScenePose ToScenePose(const TargetPose& pose);

}  // namespace platform::ar
