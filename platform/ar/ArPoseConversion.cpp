#include "platform/ar/ArPoseConversion.h"

#include <glm/mat3x3.hpp>

namespace platform::ar {

ScenePose ToScenePose(const TargetPose& pose) {
    const cv::Matx33d r = pose.RotationMatrix();
    // scene = S * (R * A * local + t), S = diag(1, -1, 1), A maps object axes to the sheet's:
    // object x -> sheet x, object z (up the page) -> -sheet y, object y (out of the print) -> -sheet z.
    const cv::Matx33d s(1, 0, 0, 0, -1, 0, 0, 0, 1);
    const cv::Matx33d a(1, 0, 0, 0, 0, -1, 0, -1, 0);
    const cv::Matx33d m = s * r * a;
    glm::mat3 g;
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 3; ++col) g[col][row] = static_cast<float>(m(row, col));
    }
    ScenePose out;
    out.rotation = glm::normalize(glm::quat_cast(g));
    out.position =
        glm::vec3(static_cast<float>(pose.translation[0]), static_cast<float>(-pose.translation[1]),
                  static_cast<float>(pose.translation[2]));
    return out;
}

}  // namespace platform::ar
