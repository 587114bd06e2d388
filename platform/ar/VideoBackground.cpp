/*
 * Builds a textured quad for the camera image and sizes it to fill the camera's view. Setup
 * creates the mesh and material once; Fit then rewrites that mesh's corners and can be called
 * again whenever intrinsics or distance change.
 */
#include "platform/ar/VideoBackground.h"

#include <array>

#include "platform/ar/CameraDevice.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/MeshFilter.h"
#include "platform/engine/MeshRenderer.h"

namespace platform::ar {

VideoBackground* VideoBackground::Setup(engine::GameObject* plane) {
    auto* filter = plane->AddComponent<engine::MeshFilter>();
    auto mesh = std::make_shared<engine::Mesh>("BackgroundPlane");
    // All four corners start at the origin, so the quad has no area until Fit places them.
    const std::array<glm::vec3, 4> corners{};
    mesh->SetVertices(corners);
    const std::array<int, 6> triangles{0, 1, 2, 0, 2, 3};
    mesh->SetTriangles(triangles);
    filter->SetMesh(mesh);
    auto* renderer = plane->AddComponent<engine::MeshRenderer>();
    auto material = std::make_shared<engine::Material>();
    material->SetMainTexture(CameraDevice::Texture());
    material->SetZWrite(false);
    material->SetRenderQueue(kRenderQueue);
    renderer->SetSharedMaterial(material);
    auto* background = plane->AddComponent<VideoBackground>();
    background->material_ = material;
    return background;
}

void VideoBackground::Fit(const CameraIntrinsics& camera, float distance) {
    auto* filter = GetComponent<engine::MeshFilter>();
    // Without a mesh filter or valid intrinsics, the previous layout stays.
    if (!filter || !camera.IsValid()) return;
    auto mesh = filter->Mesh();
    // Texture corners (tv down the image) and the rays through the image's outer pixel edges.
    const std::array<glm::vec2, 4> tex{glm::vec2(0, 1), glm::vec2(0, 0), glm::vec2(1, 0), glm::vec2(1, 1)};
    std::array<glm::vec3, 4> positions;
    for (std::size_t i = 0; i < tex.size(); ++i) {
        const double x = tex[i].x * camera.size.width - 0.5;
        const double y = tex[i].y * camera.size.height - 0.5;
        // Scales the pixel's ray to the given depth: with width 1280, cx 639.5, fx 1000 and
        // distance 10, the left edge at -0.5 gives -6.4 and the right edge gives 6.4.
        const double along = (x - camera.cx) / camera.fx * distance;
        const double down = (y - camera.cy) / camera.fy * distance;
        // Image y runs down but the quad's y runs up, hence the minus sign.
        positions[i] = glm::vec3(static_cast<float>(along), static_cast<float>(-down), distance);
    }
    mesh->SetVertices(positions);
    mesh->SetUv(tex);
    mesh->RecalculateBounds();
}

}  // namespace platform::ar
