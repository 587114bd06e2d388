#pragma once

#include <functional>
#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <memory>
#include <vector>

#include "platform/engine/Behaviour.h"
#include "platform/engine/Color.h"
#include "platform/engine/FrameLoop.h"
#include "platform/engine/Ray.h"
#include "platform/engine/Rect.h"
#include "platform/engine/RenderTexture.h"

namespace platform::engine {

// What a camera clears before it draws. There is no sky: Skybox clears like SolidColor.
enum class CameraClearFlags { Skybox, SolidColor, Depth, Nothing };

// Draws the renderers of its culling mask into its target: its render texture, or the screen buffer
// (RenderTexture::BackBuffer, Screen-sized, made by the renderer) when it has none. In the frame's
// Render phase every enabled camera on an active object renders once, by ascending depth (ties in the
// order they were enabled).
//
// Conventions: the camera looks along its transform's forward (+Z) with its up; its scale is ignored.
// Camera space is OpenGL's (looking down -Z) and so is ProjectionMatrix (clip space -w..w, depth too),
// which is also the form an explicit projection must take. Viewport points run 0..1 from the lower-left
// corner of the camera's rect, screen points are pixels of its target from the lower-left corner; the z
// of both is the distance in front of the camera in scene units.
class Camera : public Behaviour {
public:
    static constexpr const char* kMainCameraTag = "MainCamera";

    ~Camera() override;

    // --- projection
    bool Orthographic() const { return orthographic_; }
    void SetOrthographic(bool orthographic) { orthographic_ = orthographic; }
    // Vertical, in degrees.
    float FieldOfView() const { return fieldOfView_; }
    void SetFieldOfView(float degrees) { fieldOfView_ = degrees; }
    // Half the view's height, in scene units.
    float OrthographicSize() const { return orthographicSize_; }
    void SetOrthographicSize(float size) { orthographicSize_ = size; }
    float NearClipPlane() const { return near_; }
    void SetNearClipPlane(float distance) { near_ = distance; }
    float FarClipPlane() const { return far_; }
    void SetFarClipPlane(float distance) { far_ = distance; }
    // Width over height: that of the pixel rect unless set.
    float Aspect() const;
    void SetAspect(float aspect) { aspect_ = aspect; }
    void ResetAspect() { aspect_ = 0.0f; }

    // Built from the values above unless one was set (the AR camera sets one from the intrinsics).
    glm::mat4 ProjectionMatrix() const;
    void SetProjectionMatrix(const glm::mat4& projection);
    void ResetProjectionMatrix() { customProjection_ = false; }
    bool HasCustomProjection() const { return customProjection_; }

    glm::mat4 WorldToCameraMatrix() const;
    glm::mat4 CameraToWorldMatrix() const;

    // --- what and where it draws
    // Cameras of lower depth draw first.
    float Depth() const { return depth_; }
    void SetDepth(float depth) { depth_ = depth; }
    // Bit n set: objects on layer n are drawn. All layers by default.
    int CullingMask() const { return cullingMask_; }
    void SetCullingMask(int mask) { cullingMask_ = mask; }
    CameraClearFlags ClearFlags() const { return clearFlags_; }
    void SetClearFlags(CameraClearFlags flags) { clearFlags_ = flags; }
    engine::Color BackgroundColor() const { return background_; }
    void SetBackgroundColor(const engine::Color& color) { background_ = color; }

    // Null: the screen.
    const std::shared_ptr<RenderTexture>& TargetTexture() const { return target_; }
    void SetTargetTexture(std::shared_ptr<RenderTexture> target);
    // Makes a render texture, sets it as the target and owns it: it is released (its buffers freed) when
    // this camera is destroyed or given another target. Targets set with SetTargetTexture are never
    // released by the camera.
    std::shared_ptr<RenderTexture> CreateTargetTexture(
        int width, int height, int depth = 0, RenderTextureFormat format = RenderTextureFormat::Default);

    // Normalised part of the target drawn into (0, 0, 1, 1 by default) and the same in pixels.
    Rect GetRect() const { return rect_; }
    void SetRect(const Rect& rect) { rect_ = rect; }
    Rect PixelRect() const;
    void SetPixelRect(const Rect& pixels);
    int PixelWidth() const;
    int PixelHeight() const;
    // Size of the target in pixels (the screen's without a render texture).
    glm::ivec2 TargetSize() const;

    // --- between the world, the viewport and the screen
    glm::vec3 WorldToViewportPoint(glm::vec3 world) const;
    glm::vec3 WorldToScreenPoint(glm::vec3 world) const;
    glm::vec3 ViewportToWorldPoint(glm::vec3 viewport) const;
    glm::vec3 ScreenToWorldPoint(glm::vec3 screen) const;
    glm::vec3 ViewportToScreenPoint(glm::vec3 viewport) const;
    glm::vec3 ScreenToViewportPoint(glm::vec3 screen) const;
    // From the near plane through the point (its z is ignored).
    Ray ViewportPointToRay(glm::vec3 viewport) const;
    Ray ScreenPointToRay(glm::vec3 screen) const;

    // Renders now: the pre-render callbacks, then the draw into the target, then OnPostRender.
    void Render();

    // --- all cameras
    // The first enabled camera on an active object tagged "MainCamera", else null.
    static Camera* Main();
    // Enabled cameras on active objects, in the order they were enabled.
    static std::vector<Camera*> AllCameras();
    static int AllCamerasCount() { return static_cast<int>(AllCameras().size()); }
    // The camera rendering right now, else null.
    static Camera* Current();

    // Called with every camera just before it renders, in the order added; a handler that throws is
    // logged. Remove with the returned id.
    static HookId AddPreRenderCallback(std::function<void(Camera&)> callback);
    static void RemovePreRenderCallback(HookId id);

    // Renders every enabled camera by depth; the Render phase runs it each frame at this order, so a
    // Render hook of a higher order (a screen overlay) draws after every camera.
    static constexpr int kRenderHookOrder = 0;
    static void RenderAll();

    // The screen's frame buffer (RenderTexture::BackBuffer), made or remade at the screen's size if
    // it is missing or of another size. Screen cameras draw into it; overlays may draw on top.
    static std::shared_ptr<RenderTexture> ScreenBuffer();

protected:
    void OnEnable() final;
    void OnDisable() final;
    void OnDestroy() override;

private:
    void ReleaseOwnedTarget();

    bool orthographic_ = false;
    float fieldOfView_ = 60.0f;
    float orthographicSize_ = 5.0f;
    float near_ = 0.3f;
    float far_ = 1000.0f;
    float aspect_ = 0.0f;  // 0: from the pixel rect
    bool customProjection_ = false;
    glm::mat4 projection_{1.0f};

    float depth_ = 0.0f;
    int cullingMask_ = -1;
    CameraClearFlags clearFlags_ = CameraClearFlags::Skybox;
    engine::Color background_{0.19f, 0.3f, 0.47f, 0.0f};
    std::shared_ptr<RenderTexture> target_;
    bool ownsTarget_ = false;
    Rect rect_{0.0f, 0.0f, 1.0f, 1.0f};
};

}  // namespace platform::engine
