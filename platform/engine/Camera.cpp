/*
 * Draws the scene through each active camera and converts points between world, viewport and
 * screen. The first camera enabled after a loop reset hooks RenderAll into the Render phase, and
 * RenderAll calls Render on the active cameras by rising depth. Render runs the pre-render
 * callbacks, collects and sorts the renderers on its layers, takes their vertices to clip space,
 * draws them into its own target or the shared screen buffer, and ends with the post-render
 * callbacks. The same view and projection matrices serve both the drawing and the conversions. The
 * camera list and the scratch buffers are shared by all cameras.
 */
#include "platform/engine/Camera.h"

#include <algorithm>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/matrix.hpp>

#include "platform/engine/CameraCallbacks.h"
#include "platform/engine/DrawList.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/HandlerList.h"
#include "platform/engine/Log.h"
#include "platform/engine/Rasterizer.h"
#include "platform/engine/Renderer.h"
#include "platform/engine/Screen.h"
#include "platform/engine/Transform.h"

namespace platform::engine {
namespace {

// The scratch buffers keep their capacity from one render to the next. Render uses them only
// between its pre-render and post-render callbacks, so a callback that renders another camera does
// not disturb them.
struct State {
    std::vector<Camera*> cameras;  // enabled ones, in enable order
    HandlerList<Camera&> preRender;
    Camera* current = nullptr;
    // Starts at the largest value so that it matches no generation before the first hook is added.
    std::uint64_t hookGeneration = static_cast<std::uint64_t>(-1);
    std::vector<float> scratchDepth;
    std::vector<ClipVertex> clipVertices;
    DrawList draws;
};

State& S() {
    static State* state = [] {
        auto* created = new State();
        // hookGeneration needs no clearing here, because EnsureRenderHook compares it with the
        // loop's own generation.
        FrameLoop::Get().OnReset([created] {
            created->cameras.clear();
            created->preRender.Clear();
            created->current = nullptr;
        });
        return created;
    }();
    return *state;
}

// The Render phase hook is added again after every loop reset, by the first camera enabled then.
void EnsureRenderHook() {
    State& s = S();
    FrameLoop& loop = FrameLoop::Get();
    if (s.hookGeneration == loop.Generation()) return;
    s.hookGeneration = loop.Generation();
    loop.Add(
        Phase::Render, [] { Camera::RenderAll(); }, Camera::kRenderHookOrder);
}

// Does nothing for a camera that is not listed, so both OnDisable and the destructor can call it.
void Forget(Camera* camera) {
    auto& all = S().cameras;
    all.erase(std::remove(all.begin(), all.end(), camera), all.end());
}

// Holds plain pointers and lives only within one Render call.
struct DrawItem {
    Renderer* renderer;
    const Material* material;
    float depth;  // distance in front of the camera
    bool transparent;
};

// Opaque items come first. Among items of equal queue and sorting order, opaque ones at depths 5
// and 2 are drawn 2 then 5, transparent ones 5 then 2. Sorting order matters only between
// transparent items, where it outranks the queue. Items that tie on everything keep their listed
// order through the stable sort.
bool DrawsBefore(const DrawItem& a, const DrawItem& b) {
    if (a.transparent != b.transparent) return !a.transparent;
    if (!a.transparent) {
        if (a.material->RenderQueue() != b.material->RenderQueue())
            return a.material->RenderQueue() < b.material->RenderQueue();
        return a.depth < b.depth;  // front to back: the depth test rejects more
    }
    if (a.renderer->SortingOrder() != b.renderer->SortingOrder())
        return a.renderer->SortingOrder() < b.renderer->SortingOrder();
    if (a.material->RenderQueue() != b.material->RenderQueue())
        return a.material->RenderQueue() < b.material->RenderQueue();
    return a.depth > b.depth;  // back to front for blending
}

// Applies the matrix and the perspective divide. A w too close to zero is replaced by a tiny
// positive one, which gives a huge result instead of a division by zero.
glm::vec3 Project(const glm::mat4& m, glm::vec3 p) {
    const glm::vec4 h = m * glm::vec4(p, 1.0f);
    const float w = std::abs(h.w) > 1e-30f ? h.w : 1e-30f;
    return glm::vec3(h) / w;
}

}  // namespace

Camera::~Camera() {
    Forget(this);
    // Keeps Current from returning a destroyed camera when one is deleted during its own render.
    if (S().current == this) S().current = nullptr;
    ReleaseOwnedTarget();
}

// ---------------------------------------------------------------- projection

float Camera::Aspect() const {
    // A positive aspect_ overrides the shape of the pixel rectangle. Otherwise 1920 by 1080 gives
    // about 1.78, and a rectangle without height gives 1.
    if (aspect_ > 0.0f) return aspect_;
    const Rect pixels = PixelRect();
    return pixels.height > 0.0f ? pixels.width / pixels.height : 1.0f;
}

glm::mat4 Camera::ProjectionMatrix() const {
    if (customProjection_) return projection_;
    const float aspect = Aspect();
    if (orthographic_) {
        // The size is half the visible height: size 5 at aspect 2 shows an area 20 wide and 10
        // high.
        const float h = orthographicSize_, w = orthographicSize_ * aspect;
        return glm::orthoRH_NO(-w, w, -h, h, near_, far_);
    }
    return glm::perspectiveRH_NO(glm::radians(fieldOfView_), aspect, near_, far_);
}

// From here on the field of view, clip planes and aspect no longer affect the projection matrix.
void Camera::SetProjectionMatrix(const glm::mat4& projection) {
    projection_ = projection;
    customProjection_ = true;
}

glm::mat4 Camera::WorldToCameraMatrix() const {
    const engine::Transform* t = Transform();
    const glm::mat4 placement =
        glm::translate(glm::mat4(1.0f), t->Position()) * glm::mat4_cast(t->Rotation());
    // The camera looks along its own +z, while the right-handed projections expect -z ahead, so z
    // is flipped after the inverse. For an unrotated camera at z = -10, the world origin is at 10
    // after the inverse and at -10 after the flip. The object's scale is left out.
    return glm::scale(glm::mat4(1.0f), glm::vec3(1.0f, 1.0f, -1.0f)) * glm::inverse(placement);
}

glm::mat4 Camera::CameraToWorldMatrix() const {
    return glm::inverse(WorldToCameraMatrix());
}

// ---------------------------------------------------------------- targets

void Camera::SetTargetTexture(std::shared_ptr<RenderTexture> target) {
    // Setting the same texture again returns early, which also keeps a texture made by
    // CreateTargetTexture owned.
    if (target == target_) return;
    ReleaseOwnedTarget();
    target_ = std::move(target);
}

std::shared_ptr<RenderTexture> Camera::CreateTargetTexture(int width, int height, int depth,
                                                           RenderTextureFormat format) {
    if (width <= 0 || height <= 0) {
        Log::Error("Camera '" + GameObject()->Name() + "': cannot make a " + std::to_string(width) + " x " +
                   std::to_string(height) + " render texture");
        return nullptr;
    }
    auto target = std::make_shared<RenderTexture>(width, height, depth, format);
    target->SetName(GameObject()->Name() + " Target");
    SetTargetTexture(target);
    // Must follow SetTargetTexture, which clears the flag while letting go of the previous owned
    // texture.
    ownsTarget_ = true;
    return target;
}

// Releases only a texture this camera made itself; one handed in from outside is left alone.
// Clearing the flag makes a second call harmless, so OnDestroy and the destructor can both come
// here.
void Camera::ReleaseOwnedTarget() {
    if (ownsTarget_ && target_) target_->Release();
    ownsTarget_ = false;
}

glm::ivec2 Camera::TargetSize() const {
    if (target_) return {target_->Width(), target_->Height()};
    return {Screen::Width(), Screen::Height()};
}

Rect Camera::PixelRect() const {
    const glm::vec2 size = TargetSize();
    // Clamps the edges rather than the width, so the part that remains stays in place. On a target
    // 800 wide, x 0.5 with width 1 gives edges 0.5 and 1, that is 400 pixels starting at 400.
    const float x0 = std::clamp(rect_.XMin(), 0.0f, 1.0f), x1 = std::clamp(rect_.XMax(), 0.0f, 1.0f);
    const float y0 = std::clamp(rect_.YMin(), 0.0f, 1.0f), y1 = std::clamp(rect_.YMax(), 0.0f, 1.0f);
    return {x0 * size.x, y0 * size.y, (x1 - x0) * size.x, (y1 - y0) * size.y};
}

void Camera::SetPixelRect(const Rect& pixels) {
    const glm::vec2 size = TargetSize();
    // Stored as fractions of the present target size, so the rectangle scales along when the
    // target changes size later.
    rect_ = {pixels.x / size.x, pixels.y / size.y, pixels.width / size.x, pixels.height / size.y};
}

int Camera::PixelWidth() const {
    return static_cast<int>(std::lround(PixelRect().width));
}

int Camera::PixelHeight() const {
    return static_cast<int>(std::lround(PixelRect().height));
}

// ---------------------------------------------------------------- points and rays

glm::vec3 Camera::WorldToViewportPoint(glm::vec3 world) const {
    const glm::mat4 view = WorldToCameraMatrix();
    const glm::vec3 ndc = Project(ProjectionMatrix() * view, world);
    // The returned z is the distance ahead of the camera in world units, not the projected depth,
    // and is negative behind it. ViewportToWorldPoint expects the same measure.
    const float depth = -(view * glm::vec4(world, 1.0f)).z;
    return {ndc.x * 0.5f + 0.5f, ndc.y * 0.5f + 0.5f, depth};
}

glm::vec3 Camera::ViewportToScreenPoint(glm::vec3 viewport) const {
    const Rect pixels = PixelRect();
    // With a rectangle starting at 400 and 400 wide, viewport x 0.5 becomes pixel 600. The depth
    // passes through unchanged.
    return {pixels.x + viewport.x * pixels.width, pixels.y + viewport.y * pixels.height, viewport.z};
}

glm::vec3 Camera::ScreenToViewportPoint(glm::vec3 screen) const {
    const Rect pixels = PixelRect();
    // An empty rectangle divides by 1 instead of 0.
    const float w = pixels.width > 0.0f ? pixels.width : 1.0f;
    const float h = pixels.height > 0.0f ? pixels.height : 1.0f;
    return {(screen.x - pixels.x) / w, (screen.y - pixels.y) / h, screen.z};
}

glm::vec3 Camera::WorldToScreenPoint(glm::vec3 world) const {
    return ViewportToScreenPoint(WorldToViewportPoint(world));
}

glm::vec3 Camera::ViewportToWorldPoint(glm::vec3 viewport) const {
    // The camera-space line through the point from the near to the far plane, taken at depth z.
    const glm::mat4 inverseProjection = glm::inverse(ProjectionMatrix());
    const glm::vec2 ndc(viewport.x * 2.0f - 1.0f, viewport.y * 2.0f - 1.0f);
    const glm::vec3 nearPoint = Project(inverseProjection, glm::vec3(ndc, -1.0f));
    const glm::vec3 farPoint = Project(inverseProjection, glm::vec3(ndc, 1.0f));
    const float span = farPoint.z - nearPoint.z;
    // Camera space has -z ahead, so a depth is compared as its negative. With near 1, far 11 and
    // depth 6, the ends are -1 and -11, the span is -10 and t is 0.5. Working from the unprojected
    // ends makes this hold for perspective, orthographic and custom projections alike.
    const float t = std::abs(span) > 1e-30f ? (-viewport.z - nearPoint.z) / span : 0.0f;
    const glm::vec3 local = nearPoint + (farPoint - nearPoint) * t;
    return glm::vec3(CameraToWorldMatrix() * glm::vec4(local, 1.0f));
}

glm::vec3 Camera::ScreenToWorldPoint(glm::vec3 screen) const {
    return ViewportToWorldPoint(ScreenToViewportPoint(screen));
}

// The ray starts on the near plane, not at the camera's position, and points at the matching spot
// on the far plane. The z of the argument is ignored.
Ray Camera::ViewportPointToRay(glm::vec3 viewport) const {
    const glm::mat4 inverseViewProjection = glm::inverse(ProjectionMatrix() * WorldToCameraMatrix());
    const glm::vec2 ndc(viewport.x * 2.0f - 1.0f, viewport.y * 2.0f - 1.0f);
    const glm::vec3 nearPoint = Project(inverseViewProjection, glm::vec3(ndc, -1.0f));
    const glm::vec3 farPoint = Project(inverseViewProjection, glm::vec3(ndc, 1.0f));
    return Ray(nearPoint, farPoint - nearPoint);
}

Ray Camera::ScreenPointToRay(glm::vec3 screen) const {
    return ViewportPointToRay(ScreenToViewportPoint(screen));
}

// ---------------------------------------------------------------- rendering

void Camera::Render() {
    if (!IsAlive()) return;
    State& s = S();
    // Callbacks may destroy this camera, so the token is asked before any member is touched again.
    const AliveToken alive = Token();
    // Remembered and put back at the end, so a render started from inside another one leaves
    // Current right for the outer one.
    Camera* previous = s.current;
    s.current = this;

    s.preRender.Invoke("Camera pre-render", *this);
    // Collects the listeners on the camera's object, each with its token, and yields none once the
    // camera is gone. It runs separately for the pre-render and post-render rounds, so the second
    // sees components added or removed since the first.
    const auto listeners = [&] {
        std::vector<std::pair<CameraCallbacks*, AliveToken>> found;
        if (!alive) return found;
        for (CameraCallbacks* listener : GameObject()->GetComponents<CameraCallbacks>()) {
            auto* component = dynamic_cast<Component*>(listener);
            if (component) found.emplace_back(listener, component->Token());
        }
        return found;
    };
    // Asked right before each call, because an earlier listener may have disabled a later one.
    const auto enabled = [](CameraCallbacks* listener) {
        auto* component = dynamic_cast<Component*>(listener);
        return component && component->IsActiveAndEnabled();
    };
    for (const auto& [listener, token] : listeners()) {
        // The token has to be tested first: enabled would otherwise look into a destroyed
        // listener.
        if (token && enabled(listener)) RunLogged([l = listener] { l->OnPreRender(); }, "OnPreRender");
    }
    if (!alive) {
        s.current = previous;
        return;
    }

    // This shared pointer holds the texture for the whole render, even if the camera's target is
    // replaced meanwhile.
    const std::shared_ptr<RenderTexture> target = target_ ? target_ : ScreenBuffer();
    RasterTarget raster = RasterTarget::Of(*target);
    if (raster.depth.empty()) {
        // A target without depth still gets a depth test within this render.
        s.scratchDepth.assign(raster.color.size(), 1.0f);
        raster.depth = s.scratchDepth;
    }
    DrawList& draws = s.draws;
    draws.Reset();
    draws.SetViewport(PixelRect());
    switch (clearFlags_) {
        // Skybox is handled just like SolidColor, as a fill with the background colour.
        case CameraClearFlags::Skybox:
        case CameraClearFlags::SolidColor:
            draws.Clear(true, background_, true);
            break;
        // Leaves the colours in place and clears only depth, so this camera draws on top of what
        // earlier ones left.
        case CameraClearFlags::Depth:
            draws.Clear(false, background_, true);
            break;
        case CameraClearFlags::Nothing:
            break;
    }

    const glm::mat4 view = WorldToCameraMatrix();
    const glm::mat4 viewProjection = ProjectionMatrix() * view;
    std::vector<DrawItem> items;
    for (Renderer* renderer : Renderer::ActiveRenderers()) {
        const int layer = renderer->GameObject()->Layer();
        // Bit n of the mask admits layer n: a mask of 5, binary 101, draws layers 0 and 2.
        if (!((static_cast<unsigned>(cullingMask_) >> layer) & 1u)) continue;
        const Material* material = renderer->SharedMaterial().get();
        if (!material) continue;
        // One depth per renderer, taken at the centre of its bounds, so large overlapping objects
        // are ordered by their centres.
        const float depth = -(view * glm::vec4(renderer->Bounds().center, 1.0f)).z;
        items.push_back({renderer, material, depth, material->DrawsTransparent()});
    }
    std::stable_sort(items.begin(), items.end(), DrawsBefore);

    auto& clip = s.clipVertices;
    for (const DrawItem& item : items) {
        Renderer::Geometry geometry;
        if (!item.renderer->GetGeometry(geometry, *item.material)) continue;
        const glm::mat4 mvp = viewProjection * item.renderer->Transform()->LocalToWorldMatrix();
        const std::size_t n = geometry.positions.size();
        // Texture coordinates and colours are used only when there is one per vertex; otherwise
        // they fall back to zero and to the geometry's single colour.
        const bool hasUvs = geometry.uvs.size() == n;
        const bool hasColors = geometry.colors.size() == n;
        clip.resize(n);
        for (std::size_t i = 0; i < n; ++i) {
            clip[i].position = mvp * glm::vec4(geometry.positions[i], 1.0f);
            clip[i].uv = hasUvs ? geometry.uvs[i] : glm::vec2(0.0f);
            clip[i].color = hasColors ? geometry.colors[i] : geometry.color;
        }
        draws.DrawTriangles(clip, geometry.indices, item.material->MakeDrawState(geometry.texture));
    }
    // The target is first passed in here, after all items have been prepared in sorted order.
    draws.Execute(raster);
    draws.Reset();
    target->MarkRendered();

    for (const auto& [listener, token] : listeners()) {
        if (token && enabled(listener)) RunLogged([l = listener] { l->OnPostRender(); }, "OnPostRender");
    }
    s.current = previous;
}

// ---------------------------------------------------------------- all cameras

Camera* Camera::Main() {
    // Searches in enable order on each call, so the camera enabled first wins among several with
    // the tag.
    for (Camera* camera : AllCameras()) {
        if (camera->CompareTag(kMainCameraTag)) return camera;
    }
    return nullptr;
}

// Returns a separate list, which stays intact when cameras are enabled or disabled while a caller
// walks it.
std::vector<Camera*> Camera::AllCameras() {
    std::vector<Camera*> live;
    for (Camera* camera : S().cameras) {
        if (camera->IsActiveAndEnabled()) live.push_back(camera);
    }
    return live;
}

std::shared_ptr<RenderTexture> Camera::ScreenBuffer() {
    std::shared_ptr<RenderTexture> buffer = RenderTexture::BackBuffer();
    // A change of screen size replaces the buffer; whoever still holds the old one keeps it alive.
    if (!buffer || buffer->Width() != Screen::Width() || buffer->Height() != Screen::Height()) {
        buffer = std::make_shared<RenderTexture>(Screen::Width(), Screen::Height(), 24);
        buffer->SetName("Screen");
        RenderTexture::SetBackBuffer(buffer);
    }
    return buffer;
}

Camera* Camera::Current() {
    return S().current;
}

HookId Camera::AddPreRenderCallback(std::function<void(Camera&)> callback) {
    return S().preRender.Add(std::move(callback));
}

void Camera::RemovePreRenderCallback(HookId id) {
    S().preRender.Remove(id);
}

void Camera::RenderAll() {
    // Works on a snapshot with tokens, because rendering one camera may destroy or disable
    // another; each is checked again just before its turn.
    std::vector<std::pair<Camera*, AliveToken>> cameras;
    for (Camera* camera : AllCameras()) cameras.emplace_back(camera, camera->Token());
    // Lower depths are drawn first, so higher ones end up on top. Equal depths keep their enable
    // order.
    std::stable_sort(cameras.begin(), cameras.end(),
                     [](const auto& a, const auto& b) { return a.first->Depth() < b.first->Depth(); });
    for (const auto& [camera, token] : cameras) {
        if (token && camera->IsActiveAndEnabled()) RunLogged([c = camera] { c->Render(); }, "Camera render");
    }
}

void Camera::OnEnable() {
    EnsureRenderHook();
    auto& all = S().cameras;
    // The search keeps a camera from being listed, and so rendered, twice.
    if (std::find(all.begin(), all.end(), this) == all.end()) all.push_back(this);
}

void Camera::OnDisable() {
    Forget(this);
}

void Camera::OnDestroy() {
    ReleaseOwnedTarget();
}

}  // namespace platform::engine
