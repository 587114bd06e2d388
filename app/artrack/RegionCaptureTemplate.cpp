/*
 * Assembles the capture plane and its child camera in code and wraps the builder in a template.
 * The plane carries the mesh, the material, RegionCapture and the orientation component; the
 * camera sees just the plane's layer and draws it into a texture. That shared layer is what links
 * the two, and it is also the bit RegionCapture clears from the AR camera's mask to hide the plane
 * there.
 */
#include "app/artrack/RegionCaptureTemplate.h"

#include "app/artrack/DeviceOrientation.h"
#include "app/artrack/RegionCapture.h"
#include "app/artrack/RenderTextureCamera.h"
#include "app/artrack/SetAutoOrthographicSize.h"
#include "platform/engine/Camera.h"
#include "platform/engine/MeshFilter.h"
#include "platform/engine/MeshRenderer.h"

namespace zorp::ArTrack {

using platform::engine::GameObject;

GameObject* RegionCaptureTemplate::Build() {
    GameObject* plane = GameObject::Create(kName);
    plane->SetLayer(kLayer);
    plane->Transform()->SetLocalScale(glm::vec3(0.1f));
    plane->AddComponent<platform::engine::MeshFilter>()->SetSharedMesh(
        platform::engine::Mesh::CreatePlane(10.0f, 10));
    plane->AddComponent<platform::engine::MeshRenderer>()->SetSharedMaterial(
        std::make_shared<platform::engine::Material>());
    auto* capture = plane->AddComponent<RegionCapture>();
    capture->UseCustomBackgroundMaterial = false;
    capture->UseBackgroundPlane = true;
    capture->Check_OutOfBounds = true;
    capture->HideFromARCamera = true;
    plane->AddComponent<DeviceOrientation>()->FrontCamera = false;

    GameObject* cameraObject = GameObject::Create(kCameraName, plane);
    cameraObject->SetLayer(kLayer);
    // Ten plane units (one page) above it, looking down, the page's top edge up in the picture.
    cameraObject->Transform()->SetLocalPosition(glm::vec3(0.0f, 10.0f, 0.0f));
    cameraObject->Transform()->SetLocalEulerAngles(glm::vec3(90.0f, 0.0f, 0.0f));
    auto* camera = cameraObject->AddComponent<platform::engine::Camera>();
    camera->SetOrthographic(true);
    // Orthographic size is half the view height, so 0.5 shows 1 unit, matching 10 plane units at
    // scale 0.1.
    camera->SetOrthographicSize(0.5f);
    camera->SetNearClipPlane(0.01f);
    // The camera sits 10 local units up under a parent scale of 0.1, so about 1 unit away at that
    // scale, well inside the 0.01 to 10 clip range.
    camera->SetFarClipPlane(10.0f);
    camera->SetDepth(10.0f);
    camera->SetClearFlags(platform::engine::CameraClearFlags::SolidColor);
    camera->SetBackgroundColor(platform::engine::Color(0.0f, 0.0f, 0.0f, 1.0f));
    camera->SetCullingMask(1 << kLayer);
    cameraObject->AddComponent<RenderTextureCamera>()->TextureResolution = 512;
    cameraObject->AddComponent<SetAutoOrthographicSize>();
    return plane;
}

platform::engine::Template RegionCaptureTemplate::Make() {
    return platform::engine::Template(kName, &Build);
}

}  // namespace zorp::ArTrack
