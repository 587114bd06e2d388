#include "platform/ui/UiRenderer.h"

#include <algorithm>
#include <cmath>
#include <glm/vec3.hpp>
#include <numbers>
#include <vector>

#include "platform/engine/Camera.h"
#include "platform/engine/FrameLoop.h"
#include "platform/engine/Rasterizer.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UIView.h"

namespace platform::ui {
namespace {

void CollectImages(engine::Transform* at, std::vector<Image*>& out, bool isRoot) {
    engine::GameObject* object = at->GameObject();
    if (!object->IsAlive() || !object->ActiveInHierarchy()) return;
    if (!isRoot) {
        if (auto* nested = object->GetComponent<Canvas>(); nested && !nested->Enabled()) return;
    }
    for (Image* image : object->GetComponents<Image>()) out.push_back(image);
    for (int i = 0; i < at->ChildCount(); ++i) {
        if (engine::Transform* child = at->GetChild(i); child && child->IsAlive())
            CollectImages(child, out, false);
    }
}

// The part of a rectangle swept by a ray turning from `start` by `sweep` radians around `centre`
// (counter-clockwise for positive sweeps): a fan from the centre over the rectangle's edge.
std::vector<glm::vec2> Wedge(const engine::Rect& r, glm::vec2 centre, float start, float sweep) {
    auto edgePoint = [&](float angle) {
        const glm::vec2 d(std::cos(angle), std::sin(angle));
        float t = INFINITY;
        if (d.x > 1e-6f) t = std::min(t, (r.XMax() - centre.x) / d.x);
        if (d.x < -1e-6f) t = std::min(t, (r.XMin() - centre.x) / d.x);
        if (d.y > 1e-6f) t = std::min(t, (r.YMax() - centre.y) / d.y);
        if (d.y < -1e-6f) t = std::min(t, (r.YMin() - centre.y) / d.y);
        return centre + d * (std::isfinite(t) ? t : 0.0f);
    };
    std::vector<glm::vec2> fan{centre};
    constexpr int kSteps = 64;  // fine enough that the corners are met closely
    for (int i = 0; i <= kSteps; ++i)
        fan.push_back(edgePoint(start + sweep * static_cast<float>(i) / kSteps));
    return fan;
}

// The image's drawn shape in its local units, as a triangle fan around its first point.
std::vector<glm::vec2> Shape(const Image& image, const engine::Rect& r) {
    const float amount = image.FillAmount();
    std::vector<glm::vec2> quad{
        {r.XMin(), r.YMin()}, {r.XMax(), r.YMin()}, {r.XMax(), r.YMax()}, {r.XMin(), r.YMax()}};
    if (image.GetType() != Image::Type::Filled || amount >= 1.0f) return quad;
    if (amount <= 0.0f) return {};
    const bool fromEnd = image.FillOrigin() == 1;
    switch (image.GetFillMethod()) {
        case Image::FillMethod::Horizontal: {
            const float w = r.width * amount;
            const float x0 = fromEnd ? r.XMax() - w : r.XMin();
            return {{x0, r.YMin()}, {x0 + w, r.YMin()}, {x0 + w, r.YMax()}, {x0, r.YMax()}};
        }
        case Image::FillMethod::Vertical: {
            const float h = r.height * amount;
            const float y0 = fromEnd ? r.YMax() - h : r.YMin();
            return {{r.XMin(), y0}, {r.XMax(), y0}, {r.XMax(), y0 + h}, {r.XMin(), y0 + h}};
        }
        default:
            break;
    }
    // Radial fills, clockwise unless asked otherwise. Radial360 starts at the bottom, right, top or
    // left (origin 0..3) around the centre; Radial90 turns about a corner, Radial180 about an edge.
    constexpr float kPi = std::numbers::pi_v<float>;
    const int origin = std::clamp(image.FillOrigin(), 0, 3);
    glm::vec2 centre = r.Center();
    float range = 2.0f * kPi;
    float start = -0.5f * kPi + static_cast<float>(origin) * 0.5f * kPi;
    if (image.GetFillMethod() == Image::FillMethod::Radial90) {
        const glm::vec2 corners[] = {
            {r.XMin(), r.YMin()}, {r.XMin(), r.YMax()}, {r.XMax(), r.YMax()}, {r.XMax(), r.YMin()}};
        centre = corners[origin];
        range = 0.5f * kPi;
        start = static_cast<float>(origin) * -0.5f * kPi + 0.5f * kPi;  // from the corner's first edge
    } else if (image.GetFillMethod() == Image::FillMethod::Radial180) {
        const glm::vec2 edges[] = {{r.Center().x, r.YMin()},
                                   {r.XMin(), r.Center().y},
                                   {r.Center().x, r.YMax()},
                                   {r.XMax(), r.Center().y}};
        centre = edges[origin];
        range = kPi;
        start = kPi - static_cast<float>(origin) * 0.5f * kPi;
    }
    return Wedge(r, centre, start, (image.FillClockwise() ? -1.0f : 1.0f) * range * amount);
}

void DrawImage(engine::Rasterizer& raster, const Canvas& canvas, const Image& image) {
    const RectTransform* rect = image.Rect();
    if (!rect) return;
    const float alpha = image.GetColor().a * CanvasGroup::InheritedAlpha(image);
    if (alpha <= 0.0f) return;
    const engine::Rect drawn = image.DrawingRect();
    if (drawn.width <= 0.0f || drawn.height <= 0.0f) return;
    const std::vector<glm::vec2> shape = Shape(image, drawn);
    if (shape.size() < 3) return;

    glm::vec2 uvMin(0.0f), uvMax(1.0f);
    const engine::Texture* texture = nullptr;
    if (const auto& sprite = image.GetSprite(); sprite && sprite->GetTexture()) {
        uvMin = sprite->UvMin();
        uvMax = sprite->UvMax();
        texture = sprite->GetTexture().get();
    }
    engine::Color tint = image.GetColor();
    tint.a = alpha;
    std::vector<engine::ScreenVertex> vertices;
    vertices.reserve(shape.size());
    for (const glm::vec2& p : shape) {
        const glm::vec2 t((p.x - drawn.x) / drawn.width, (p.y - drawn.y) / drawn.height);
        const glm::vec3 world = rect->TransformPoint({p.x, p.y, 0.0f});
        vertices.push_back(
            {canvas.WorldToScreenPoint(world), uvMin + (uvMax - uvMin) * t, engine::Color::White()});
    }
    std::vector<int> indices;
    for (int i = 1; i + 1 < static_cast<int>(vertices.size()); ++i)
        indices.insert(indices.end(), {0, i, i + 1});
    engine::DrawState state;
    state.texture = texture;
    state.tint = tint;
    state.blend = engine::BlendMode::Transparent;
    state.depthTest = false;
    state.depthWrite = false;
    raster.DrawScreenTriangles(vertices, indices, state);
}

struct HookState {
    std::uint64_t generation = static_cast<std::uint64_t>(-1);
    bool enabled = true;
};

HookState& Hook() {
    static auto* state = [] {
        auto* created = new HookState();
        engine::FrameLoop::Get().OnReset([created] { created->enabled = true; });
        return created;
    }();
    return *state;
}

void RenderFrame() {
    std::shared_ptr<engine::RenderTexture> screen = engine::RenderTexture::BackBuffer();
    if (!screen || !Hook().enabled) return;
    bool drawnByCamera = false;
    for (engine::Camera* camera : engine::Camera::AllCameras())
        drawnByCamera = drawnByCamera || !camera->TargetTexture();
    if (!drawnByCamera) screen->Clear(engine::Color::Black());
    UiRenderer::Render(*screen);
}

}  // namespace

void UiRenderer::Render(engine::RenderTexture& target) {
    if (!target.IsCreated()) target.Create();
    engine::Rasterizer raster(engine::RasterTarget::Of(target));
    std::vector<Canvas*> canvases = Canvas::RootCanvasesInDrawOrder();
    for (auto it = canvases.rbegin(); it != canvases.rend(); ++it) {
        Canvas* canvas = *it;
        if (canvas->GetRenderMode() == Canvas::RenderMode::WorldSpace) continue;
        std::vector<Image*> images;
        CollectImages(canvas->Transform(), images, true);
        for (Image* image : images) {
            if (!image->IsActiveAndEnabled() || UIView::IsHiddenInHierarchy(*image)) continue;
            DrawImage(raster, *canvas, *image);
        }
    }
    target.MarkRendered();
}

bool UiRenderer::Enabled() {
    return Hook().enabled;
}

void UiRenderer::SetEnabled(bool enabled) {
    Hook().enabled = enabled;
}

void UiRenderer::EnsureHook() {
    HookState* state = &Hook();
    engine::FrameLoop& loop = engine::FrameLoop::Get();
    if (state->generation == loop.Generation()) return;
    state->generation = loop.Generation();
    loop.Add(
        engine::Phase::Render, [] { RenderFrame(); }, kRenderHookOrder);
}

}  // namespace platform::ui
