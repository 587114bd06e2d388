#pragma once

#include <memory>

#include "platform/ar/CameraIntrinsics.h"
#include "platform/engine/Behaviour.h"
#include "platform/engine/Material.h"

namespace platform::ar {

// The video background on "BackgroundPlane", a child of the AR camera: a quad at a fixed distance
// whose corners are the camera image's corners as the AR camera sees them, textured with the
// camera texture (under "_MainTex"), drawn before everything else and writing no depth.
class VideoBackground : public engine::Behaviour {
  public:
    static constexpr const char* kObjectName = "BackgroundPlane";
    static constexpr int kRenderQueue = 1000;

    // Adds the mesh filter, renderer, material and this component to `plane`.
    static VideoBackground* Setup(engine::GameObject* plane);

    // Lays the quad out for these intrinsics at `distance` in front of the camera.
    void Fit(const CameraIntrinsics& camera, float distance);

    const std::shared_ptr<engine::Material>& Material() const { return material_; }

  private:
    std::shared_ptr<engine::Material> material_;
};

}  // namespace platform::ar
