/*
 * Maps a mesh's vertices through the AR camera to viewport coordinates and writes them as its UVs,
 * so the mesh samples the part of the camera image it covers. Start runs one routine: it retries
 * InitializePass at each frame end until camera, mesh and a texture are found, then polls plane
 * bounds and out-of-bounds changes. The pre-render hook, held between OnEnable and OnDisable,
 * recomputes the UVs. The two sides share KX and KY, set by the poll and read by the UV pass, and
 * PlaneIsOutOfBounds, which goes the other way.
 */
#include "app/artrack/RegionCapture.h"

#include <algorithm>

#include "platform/async/Waits.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/MeshFilter.h"
#include "platform/engine/MeshRenderer.h"
#include "platform/engine/Transform.h"

using platform::engine::Camera;
using GO = platform::engine::GameObject;
using platform::engine::Log;
using platform::engine::Material;
using platform::engine::MeshFilter;
using platform::engine::MeshRenderer;

void RegionCapture::Start() {
    KX = 1.0f;
    KY = 1.0f;
    if (auto* renderer = GetComponent<MeshRenderer>()) RegionCaptureMaterial = renderer->Material();
    if (!UseCustomBackgroundMaterial) CustomBackgroundMaterial = nullptr;
    platform::async::StartRoutine(*this, Run());
}

platform::async::Routine RegionCapture::Run() {
    co_await Initialize();
    co_await Check_StateLoop();
}

void RegionCapture::OnEnable() {
    // The id guards against registering twice; 0 means no callback is held.
    if (preRender_ == 0) preRender_ = Camera::AddPreRenderCallback([this](Camera& cam) { RCPreRender(cam); });
}

void RegionCapture::OnDisable() {
    if (preRender_ != 0) Camera::RemovePreRenderCallback(preRender_);
    preRender_ = 0;
}

platform::async::Routine RegionCapture::Initialize() {
    while (!InitializePass()) co_await platform::async::EndOfFrame();
    initialized_ = true;
}

// Keeps the camera, mesh and plane found by earlier calls, so it can be repeated until it
// succeeds. An object named ARCamera is preferred over the one tagged as main camera.
bool RegionCapture::InitializePass() {
    std::string reason;
    GO* self = GameObject();
    if (!ARCamera) {
        GO* found = GO::Find("ARCamera");
        Camera* camera = found ? found->GetComponent<Camera>() : nullptr;
        if (!camera) {
            GO* tagged = GO::FindWithTag(Camera::kMainCameraTag);
            camera = tagged ? tagged->GetComponent<Camera>() : nullptr;
        }
        if (camera) {
            ARCamera = camera;
        } else {
            reason = "ARCamera could not be found";
        }
    }
    // Clears just this object's layer bit: layer 8 removes 1 << 8 = 256 from the mask and leaves
    // the other bits alone.
    if (ARCamera && HideFromARCamera)
        ARCamera->SetCullingMask(ARCamera->CullingMask() & ~(1 << self->Layer()));

    if (!RegionMesh) {
        if (auto* filter = GetComponent<MeshFilter>()) {
            RegionMesh = filter->Mesh();
            // Vertices are cached once, in local space. Both UV buffers get the same length, which
            // MeshUpdate relies on when it indexes all three together.
            const auto source = RegionMesh->Vertices();
            vertices.assign(source.begin(), source.end());
            uvs.assign(vertices.size(), glm::vec2(0.0f));
            uvs_tmp.assign(vertices.size(), glm::vec2(0.0f));
        } else {
            reason = "MeshFilter could not be found";
        }
    }

    if (VideoBackgroundTexure && RegionCaptureMaterial)
        RegionCaptureMaterial->SetMainTexture(VideoBackgroundTexure);

    if (UseBackgroundPlane) {
        if (!BackgroundPlane) BackgroundPlane = GO::Find("BackgroundPlane");
        if (BackgroundPlane && BackgroundPlane->GetComponent<MeshFilter>() &&
            BackgroundPlane->GetComponent<MeshRenderer>()) {
            CustomBackgroundMaterial = BackgroundPlane->GetComponent<MeshRenderer>()->SharedMaterial();
        } else {
            reason = "Searching BackgroundPlane";
        }
    }

    tex_counter = 0;
    if (CustomBackgroundMaterial) {
        // One copy per source material: a retried pass reuses it.
        if (copiedFrom_ != CustomBackgroundMaterial || !copy_) {
            copy_ = std::make_shared<Material>(*CustomBackgroundMaterial);
            copiedFrom_ = CustomBackgroundMaterial;
        }
        // The renderer must show the same copy that GetYUVTextures fills, or the camera textures
        // would not appear on the plane.
        RegionCaptureMaterial = copy_;
        if (auto* renderer = GetComponent<MeshRenderer>()) renderer->SetMaterial(copy_);
        GetYUVTextures();
    }
    Log::Info("tex_counter outside = " + std::to_string(tex_counter));

    // A video texture alone is enough; otherwise the background material must have given at least
    // one texture.
    if (ARCamera && RegionMesh && (VideoBackgroundTexure || tex_counter > 0)) return true;

    std::string message;
    if (!CustomBackgroundMaterial) {
        message = UseCustomBackgroundMaterial ? "Searching CustomBackground material"
                                              : "Searching BackgroundPlane material";
    } else if (tex_counter == 0) {
        message = UseCustomBackgroundMaterial ? "CustomBackground material has no textures"
                                              : "BackgroundPlane material has no textures";
    } else {
        message = reason;
    }
    Log::Info("Restart Initialize - " + message);
    return false;
}

void RegionCapture::GetYUVTextures() {
    tex_counter = 0;
    if (!CustomBackgroundMaterial || !RegionCaptureMaterial) return;
    for (const std::string& name : CustomBackgroundMaterial->GetTexturePropertyNames()) {
        auto source = CustomBackgroundMaterial->GetTexture(name);
        // The old texture is dropped by the assignment below; textures are shared assets.
        if (source) {
            ++tex_counter;
            RegionCaptureMaterial->SetTexture(name, source);
        }
    }
}

void RegionCapture::RCPreRender(Camera& cam) {
    if (ARCamera.Get() == &cam && RegionMesh) MeshUpdate();
}

void RegionCapture::MeshUpdate() {
    Camera* camera = ARCamera.Get();
    if (!camera) return;
    const auto* transform = Transform();
    bool anyOut = false;
    for (std::size_t i = 0; i < uvs.size(); ++i) {
        const glm::vec3 viewport = camera->WorldToViewportPoint(transform->TransformPoint(vertices[i]));
        // Scales about the image centre, then mirrors, then swaps the axes. With KX 0.5 a viewport
        // x of 0.9 becomes 0.4 * 0.5 + 0.5 = 0.7, and FlipX turns that into 0.3.
        float u = (viewport.x - 0.5f) * KX + 0.5f;
        float v = (viewport.y - 0.5f) * KY + 0.5f;
        if (FlipX) u = 1.0f - u;
        if (FlipY) v = 1.0f - v;
        uvs[i] = glm::vec2(u, v);
        if (Rotate90) {
            uvs_tmp[i] = uvs[i];
            uvs[i] = glm::vec2(uvs_tmp[i].y, uvs_tmp[i].x);
        }
        // The first vertex outside settles it: anyOut stops further tests, so a later vertex
        // inside cannot reset the flag.
        if (Check_OutOfBounds && !anyOut) {
            const glm::vec2 p = uvs[i];
            anyOut = p.x > 1.0f || p.y > 1.0f || p.x < 0.0f || p.y < 0.0f;
            PlaneIsOutOfBounds = anyOut;
        }
    }
    // The channels all get the same coordinates, so the projection holds whichever one the
    // material's shader samples.
    for (int channel = 0; channel < platform::engine::Mesh::kUvChannels; ++channel)
        RegionMesh->SetUVs(channel, uvs);
}

void RegionCapture::FindBackgroundPlaneBounds(GO& plane) {
    Camera* camera = ARCamera.Get();
    auto* filter = plane.GetComponent<MeshFilter>();
    if (!camera || !filter || !filter->SharedMesh()) return;
    float maxX = 0.0f;
    float maxY = 0.0f;
    for (const glm::vec3& vertex : filter->SharedMesh()->Vertices()) {
        const glm::vec3 viewport = camera->WorldToViewportPoint(plane.Transform()->TransformPoint(vertex));
        maxX = std::max(maxX, viewport.x);
        maxY = std::max(maxY, viewport.y);
    }
    // For a plane centred in the view, a far edge at maxX 1.5 means it spans 0.5 * 2 + 1 = 2 view
    // widths, so KX is 0.5; an edge exactly at 1 gives a factor of 1.
    KX = 1.0f / ((maxX - 1.0f) * 2.0f + 1.0f);
    KY = 1.0f / ((maxY - 1.0f) * 2.0f + 1.0f);
}

platform::async::Routine RegionCapture::Check_StateLoop() {
    for (;;) {
        // Measured again each round, since the plane and the camera's view can change; with a
        // custom material this loop leaves the factors alone.
        if (!UseCustomBackgroundMaterial && UseBackgroundPlane && BackgroundPlane) {
            FindBackgroundPlaneBounds(*BackgroundPlane);
        }
        if (Check_OutOfBounds) On_OutOfBounds();
        co_await platform::async::Delay(0.1);
    }
}

void RegionCapture::On_OutOfBounds() {
    // Handlers fire on changes only, not on each poll. The new state is stored before the enabled
    // test, so a change seen while disabled is not announced later.
    if (PlaneIsOutOfBounds == OutOfBounds_State) return;
    OutOfBounds_State = PlaneIsOutOfBounds;
    if (!IsActiveAndEnabled()) return;
    if (OutOfBounds_State) {
        OutOfBounds.Invoke("OutOfBounds");
    } else {
        ReturnInBounds.Invoke("ReturnInBounds");
    }
}
