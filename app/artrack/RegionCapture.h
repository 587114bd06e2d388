#pragma once

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <memory>
#include <string>
#include <vector>

#include "platform/async/Routine.h"
#include "platform/engine/Behaviour.h"
#include "platform/engine/Camera.h"
#include "platform/engine/HandlerList.h"
#include "platform/engine/Material.h"
#include "platform/engine/Mesh.h"
#include "platform/engine/Object.h"
#include "platform/engine/Texture.h"

// Projects the plane it sits on through the AR camera into the camera image before every AR
// render, so the plane shows the part of the camera image under it, and watches every 0.1 s
// whether the whole plane is inside the image.
class RegionCapture : public platform::engine::Behaviour {
  public:
    bool UseCustomBackgroundMaterial = false;
    std::shared_ptr<platform::engine::Material> CustomBackgroundMaterial;
    std::shared_ptr<platform::engine::Material> RegionCaptureMaterial;
    bool UseBackgroundPlane = true;
    platform::engine::Handle<platform::engine::GameObject> BackgroundPlane;
    std::shared_ptr<platform::engine::Texture> VideoBackgroundTexure;
    platform::engine::HandlerList<> OutOfBounds;
    platform::engine::HandlerList<> ReturnInBounds;
    bool PlaneIsOutOfBounds = false;
    bool OutOfBounds_State = false;
    bool Check_OutOfBounds = false;
    bool HideFromARCamera = false;
    bool FlipX = false;
    bool FlipY = false;
    bool Rotate90 = false;
    platform::engine::Handle<platform::engine::Camera> ARCamera;
    std::shared_ptr<platform::engine::Mesh> RegionMesh;
    std::vector<glm::vec3> vertices;
    std::vector<glm::vec2> uvs;
    std::vector<glm::vec2> uvs_tmp;
    float KX = 1.0f;
    float KY = 1.0f;
    int tex_counter = 0;

    // Shares the camera textures of CustomBackgroundMaterial with RegionCaptureMaterial.
    void GetYUVTextures();
    void RCPreRender(platform::engine::Camera& cam);
    void MeshUpdate();
    void FindBackgroundPlaneBounds(platform::engine::GameObject& plane);
    void On_OutOfBounds();
    // True once Initialize has found everything it needs.
    bool IsInitialized() const { return initialized_; }

  protected:
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;

  private:
    platform::async::Routine Run();
    platform::async::Routine Initialize();
    platform::async::Routine Check_StateLoop();
    // One pass of Initialize; true when the plane is ready.
    bool InitializePass();

    platform::engine::HookId preRender_ = 0;
    bool initialized_ = false;
    // The material the last copy was made from, and the copy: a retried pass reuses it.
    std::shared_ptr<platform::engine::Material> copiedFrom_;
    std::shared_ptr<platform::engine::Material> copy_;
};
