/*
 * Keeps root screen canvases sized and placed to cover the screen, and maps points between screen
 * pixels and the canvas plane. Enabling a canvas starts the UI's frame work and enters it in a
 * shared registry, from which the draw order is worked out anew on each request. The fit and the
 * point mapping use the same screen size and scale factor, and the mapping relies on the centred
 * pivot and the placement that the fit sets up, so the fit has to run before points are converted.
 */
#include "platform/ui/Canvas.h"

#include <algorithm>
#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/mat3x3.hpp>
#include <glm/vec4.hpp>

#include "platform/engine/Camera.h"
#include "platform/engine/FrameLoop.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Screen.h"
#include "platform/ui/CanvasScaler.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiRenderer.h"

namespace platform::ui {
namespace {

struct Registry {
    std::vector<engine::Handle<Canvas>> enabled;
    std::uint64_t nextSerial = 1;
};

// Allocated once and not freed, so a canvas disabled late in shutdown still finds it. A loop reset
// empties the list but lets the serials run on.
Registry& Canvases() {
    static Registry* registry = [] {
        auto* created = new Registry();
        engine::FrameLoop::Get().OnReset([created] { created->enabled.clear(); });
        return created;
    }();
    return *registry;
}

glm::vec2 ScreenSize() {
    return {static_cast<float>(engine::Screen::Width()), static_cast<float>(engine::Screen::Height())};
}

}  // namespace

void Canvas::SetRenderMode(RenderMode mode) {
    renderMode_ = mode;
    // Before the component is attached there is nothing to fit; Awake does it then.
    if (IsAlive() && GameObject()) FitToScreen();
}

float Canvas::ScaleFactor() const {
    if (auto* scaler = GetComponent<CanvasScaler>(); scaler && scaler->Enabled()) {
        return scaler->ScaleFactorFor(ScreenSize());
    }
    return 1.0f;
}

bool Canvas::IsRootCanvas() const {
    // Disabled canvases above don't count, so switching off an outer canvas can make a nested one
    // a root.
    for (engine::Transform* at = Transform()->Parent(); at; at = at->Parent()) {
        if (auto* canvas = at->GameObject()->GetComponent<Canvas>(); canvas && canvas->Enabled())
            return false;
    }
    return true;
}

Canvas* Canvas::RootCanvas() {
    Canvas* root = this;
    // Goes on to the top instead of stopping at the first match: the last enabled canvas found is
    // the outermost.
    for (engine::Transform* at = Transform()->Parent(); at; at = at->Parent()) {
        if (auto* canvas = at->GameObject()->GetComponent<Canvas>(); canvas && canvas->Enabled())
            root = canvas;
    }
    return root;
}

RectTransform* Canvas::Rect() const {
    return dynamic_cast<RectTransform*>(Transform());
}

glm::vec3 Canvas::ScreenToWorldPoint(glm::vec2 screenPoint) const {
    // The screen's centre is the canvas's local origin. On a 1080x1920 screen at scale 2, the
    // corner (1080, 1920) becomes (540, 960) / 2 = (270, 480), the corner of a 540x960 canvas.
    const glm::vec2 local = (screenPoint - ScreenSize() * 0.5f) / ScaleFactor();
    return Transform()->TransformPoint({local.x, local.y, 0.0f});
}

glm::vec2 Canvas::WorldToScreenPoint(glm::vec3 worldPoint) const {
    const glm::vec3 local = Transform()->InverseTransformPoint(worldPoint);
    return glm::vec2(local) * ScaleFactor() + ScreenSize() * 0.5f;
}

void Canvas::FitToScreen() {
    if (renderMode_ == RenderMode::WorldSpace || !IsRootCanvas()) return;
    RectTransform* rect = Rect();
    if (!rect) rect = RectTransform::Of(GameObject());
    const float scale = ScaleFactor();
    const glm::vec2 screen = ScreenSize();
    const glm::vec2 size = screen / scale;
    // A canvas under a plain object passes the root test above but still has a parent, whose space
    // it must stay in.
    if (rect->Parent() != nullptr) return;  // only roots follow the screen
    // This runs every frame, so anchors, pivot and size are written only when they differ.
    if (rect->AnchorMin() != glm::vec2(0.5f) || rect->AnchorMax() != glm::vec2(0.5f)) {
        rect->SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
    }
    if (rect->Pivot() != glm::vec2(0.5f)) rect->SetPivot({0.5f, 0.5f});
    if (rect->SizeDelta() != size) rect->SetSizeDelta(size);
    if (renderMode_ == RenderMode::ScreenSpaceCamera) {
        if (engine::Camera* camera = WorldCamera()) {
            PlaceInCameraView(*camera, scale);
            return;
        }
    }
    // An overlay, or a camera canvas without its camera, lies over the screen in pixels.
    rect->SetLocalPosition({screen.x * 0.5f, screen.y * 0.5f, 0.0f});
    rect->SetLocalRotation(glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
    rect->SetLocalScale({scale, scale, scale});
}

void Canvas::PlaceInCameraView(engine::Camera& camera, float scale) {
    // Taken from the camera's own viewport mapping, whatever its conventions: the centre, the
    // right and the upper edge of the view at the plane distance.
    const float d = planeDistance_;
    const glm::vec3 centre = camera.ViewportToWorldPoint({0.5f, 0.5f, d});
    const glm::vec3 right = camera.ViewportToWorldPoint({1.0f, 0.5f, d}) - centre;
    const glm::vec3 up = camera.ViewportToWorldPoint({0.5f, 1.0f, d}) - centre;
    const float height = static_cast<float>(engine::Screen::Height()) / scale;
    // Without a view extent there are no axes to normalize and no height to divide by; the canvas
    // keeps its last placement.
    if (glm::length(up) <= 0.0f || glm::length(right) <= 0.0f || height <= 0.0f) return;
    const glm::vec3 x = glm::normalize(right);
    const glm::vec3 y = glm::normalize(up);
    // The third axis is the cross product of the other two, so the matrix is a pure rotation, as
    // the quaternion conversion requires.
    const glm::quat rotation = glm::quat_cast(glm::mat3(x, y, glm::cross(x, y)));
    // The upward vector spans half the view. If it is 5 units long and the canvas 960 units high,
    // one canvas unit is 10 / 960 of a scene unit.
    const float unit = 2.0f * glm::length(up) / height;  // scene units per canvas unit
    RectTransform* rect = Rect();
    rect->SetPosition(centre);
    rect->SetRotation(rotation);
    rect->SetLocalScale({unit, unit, unit});
}

void Canvas::Awake() {
    RectTransform::Of(GameObject());
    FitToScreen();
}

void Canvas::OnEnable() {
    EventSystem::Current();  // the UI's frame work starts with its first canvas
    UiRenderer::EnsureHook();
    // A fresh serial at each enabling puts a canvas that was switched off and on again above its
    // equals.
    enabledSerial_ = Canvases().nextSerial++;
    Canvases().enabled.emplace_back(this);
    FitToScreen();
}

void Canvas::OnDisable() {
    auto& list = Canvases().enabled;
    // Also sweeps out handles whose canvas has been destroyed.
    std::erase_if(list, [this](const engine::Handle<Canvas>& c) { return !c || c.Get() == this; });
}

std::vector<Canvas*> Canvas::RootCanvasesInDrawOrder() {
    std::vector<Canvas*> roots;
    for (const auto& handle : Canvases().enabled) {
        Canvas* canvas = handle.Get();
        if (canvas && canvas->IsActiveAndEnabled() && canvas->IsRootCanvas()) roots.push_back(canvas);
    }
    // Lower ranks come first, as the list runs from topmost down. World-space canvases share rank
    // 1 with camera canvases that have their camera.
    auto rank = [](const Canvas* c) {
        const bool overlay = c->renderMode_ == RenderMode::ScreenSpaceOverlay ||
                             (c->renderMode_ == RenderMode::ScreenSpaceCamera && !c->WorldCamera());
        return overlay ? 0 : 1;
    };
    std::stable_sort(roots.begin(), roots.end(), [&](const Canvas* a, const Canvas* b) {
        if (rank(a) != rank(b)) return rank(a) < rank(b);
        if (a->sortingOrder_ != b->sortingOrder_) return a->sortingOrder_ > b->sortingOrder_;
        return a->enabledSerial_ > b->enabledSerial_;
    });
    return roots;
}

Canvas* Canvas::Of(const engine::Component& element) {
    return element.GetComponentInParent<Canvas>();
}

void Canvas::FitAllToScreen() {
    for (Canvas* canvas : RootCanvasesInDrawOrder()) canvas->FitToScreen();
}

}  // namespace platform::ui
