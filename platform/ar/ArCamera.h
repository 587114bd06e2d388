#pragma once

#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>

#include "platform/ar/CameraIntrinsics.h"
#include "platform/engine/Behaviour.h"
#include "platform/engine/Camera.h"
#include "platform/engine/Screen.h"

namespace platform::ar {

class VideoBackground;

// The AR camera: on the object "ARCamera" (tagged "MainCamera") with the engine camera, at the
// world origin, looking along +Z. Enabled, it starts the camera device (and so the camera image
// and all tracking); disabled, it stops it. Every frame it sets the camera's projection so that a
// point seen by the device camera lands where the video background shows it: the camera image
// fills the screen (aspect-fill, overflowing on one axis), turned as the screen orientation wants.
class ArCamera : public engine::Behaviour {
  public:
    static constexpr const char* kObjectName = "ARCamera";
    static constexpr float kNear = 0.05f;
    static constexpr float kFar = 100.0f;
    // The video background sits this far in front of the camera.
    static constexpr float kBackgroundDistance = 90.0f;

    // Makes "ARCamera" with its child "BackgroundPlane" in the scene being built or the active one.
    static engine::GameObject* Create();

    // The viewport point (0..1, origin lower-left) that shows camera texture coordinate (tu, tv)
    // (tv runs down the image), before the aspect-fill: the inverse of the region capture's
    // orientation flags.
    static glm::vec2 TextureToScreenFraction(glm::vec2 tex, engine::ScreenOrientation orientation);
    // How much wider and taller than the screen the camera image is shown (each >= 1, one is 1).
    static glm::vec2 FillScale(const CameraIntrinsics& camera, glm::vec2 screen,
                               engine::ScreenOrientation orientation);
    // The projection (OpenGL clip space) of a camera with these intrinsics on that screen.
    static glm::mat4 ProjectionFor(const CameraIntrinsics& camera, glm::vec2 screen,
                                   engine::ScreenOrientation orientation, float nearPlane, float farPlane);
    // Where the landscape-left turn is meant for any orientation that is not one of the four.
    static engine::ScreenOrientation Effective(engine::ScreenOrientation orientation);

    // Sets the projection and the background from the device's intrinsics and the screen now.
    void Refresh();

  protected:
    void OnEnable() override;
    void OnDisable() override;
    void LateUpdate() override;
};

}  // namespace platform::ar
