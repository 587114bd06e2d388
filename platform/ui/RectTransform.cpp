/*
 * Works out rectangles from anchors, pivot, size delta and the parent's rectangle, and converts
 * anchored positions to local ones and back. Sizes are computed on demand by walking up the
 * parents. Setters that alter the geometry therefore run through KeepingLayout, which corrects the
 * local positions that depended on the old geometry.
 */
#include "platform/ui/RectTransform.h"

#include <glm/mat4x4.hpp>
#include <utility>
#include <vector>

namespace platform::ui {
namespace {

// Leaves out a plain Transform and everything below it: a plain parent counts as having no size,
// so nothing there depends on this rectangle.
void CollectLayout(RectTransform* rect, std::vector<std::pair<RectTransform*, glm::vec2>>& out) {
    out.emplace_back(rect, rect->AnchoredPosition());
    for (engine::Transform* child : rect->Children()) {
        if (auto* childRect = dynamic_cast<RectTransform*>(child)) CollectLayout(childRect, out);
    }
}

}  // namespace

RectTransform* RectTransform::Create(std::string name, engine::Transform* parent) {
    engine::GameObject* object = engine::GameObject::Create(std::move(name), parent);
    return Of(object);
}

RectTransform* RectTransform::Of(engine::GameObject* object) {
    if (!object) return nullptr;
    if (auto* existing = dynamic_cast<RectTransform*>(object->Transform())) return existing;
    return object->AddComponent<RectTransform>();
}

// Saves the anchored positions under the old geometry, then writes them back under the new one.
// For a centred parent growing from 200 to 300 wide, a child anchored at its right edge with
// position -10 moves from local x 90 to 140. Sizes do not depend on positions, so the restore
// order does not matter.
template <class Change>
void RectTransform::KeepingLayout(Change change) {
    std::vector<std::pair<RectTransform*, glm::vec2>> saved;
    CollectLayout(this, saved);
    change();
    for (auto& [rect, position] : saved) rect->SetAnchoredPosition(position);
}

void RectTransform::SetAnchorMin(glm::vec2 anchor) {
    KeepingLayout([&] { anchorMin_ = anchor; });
}

void RectTransform::SetAnchorMax(glm::vec2 anchor) {
    KeepingLayout([&] { anchorMax_ = anchor; });
}

void RectTransform::SetAnchors(glm::vec2 anchorMin, glm::vec2 anchorMax) {
    KeepingLayout([&] {
        anchorMin_ = anchorMin;
        anchorMax_ = anchorMax;
    });
}

void RectTransform::SetPivot(glm::vec2 pivot) {
    KeepingLayout([&] { pivot_ = pivot; });
}

void RectTransform::SetSizeDelta(glm::vec2 sizeDelta) {
    KeepingLayout([&] { sizeDelta_ = sizeDelta; });
}

void RectTransform::SetSize(glm::vec2 size) {
    // Solves GetRect's size for the delta: under a parent 200 wide with anchors 0 and 1, a width
    // of 180 needs -20.
    SetSizeDelta(size - ParentSize() * (anchorMax_ - anchorMin_));
}

glm::vec2 RectTransform::AnchoredPosition() const {
    return glm::vec2(LocalPosition()) - ReferencePoint();
}

void RectTransform::SetAnchoredPosition(glm::vec2 position) {
    const glm::vec2 local = ReferencePoint() + position;
    // Keeps z, which anchoring does not touch.
    SetLocalPosition({local.x, local.y, LocalPosition().z});
}

void RectTransform::Place(glm::vec2 anchor, glm::vec2 size, glm::vec2 anchoredPosition) {
    KeepingLayout([&] {
        anchorMin_ = anchor;
        anchorMax_ = anchor;
        pivot_ = anchor;
        // Equal anchors cancel the parent's share, so the delta is the size itself.
        sizeDelta_ = size;
    });
    // Has to come after KeepingLayout, which puts the old anchored position back.
    SetAnchoredPosition(anchoredPosition);
}

void RectTransform::Stretch() {
    KeepingLayout([&] {
        anchorMin_ = {0.0f, 0.0f};
        anchorMax_ = {1.0f, 1.0f};
        sizeDelta_ = {0.0f, 0.0f};
    });
    SetAnchoredPosition({0.0f, 0.0f});
}

engine::Rect RectTransform::GetRect() const {
    const glm::vec2 size = ParentSize() * (anchorMax_ - anchorMin_) + sizeDelta_;
    // The pivot is the local origin: a width of 100 with pivot 0.25 spans x from -25 to 75.
    return {-pivot_.x * size.x, -pivot_.y * size.y, size.x, size.y};
}

std::array<glm::vec3, 4> RectTransform::GetLocalCorners() const {
    const engine::Rect r = GetRect();
    return {glm::vec3(r.XMin(), r.YMin(), 0.0f), glm::vec3(r.XMin(), r.YMax(), 0.0f),
            glm::vec3(r.XMax(), r.YMax(), 0.0f), glm::vec3(r.XMax(), r.YMin(), 0.0f)};
}

std::array<glm::vec3, 4> RectTransform::GetWorldCorners() const {
    std::array<glm::vec3, 4> corners = GetLocalCorners();
    const glm::mat4 toWorld = LocalToWorldMatrix();
    for (glm::vec3& corner : corners) corner = glm::vec3(toWorld * glm::vec4(corner, 1.0f));
    return corners;
}

bool RectTransform::ContainsWorldPoint(glm::vec3 worldPoint) const {
    const glm::vec3 local = InverseTransformPoint(worldPoint);
    const engine::Rect r = GetRect();
    // Depth is ignored, and points on the edges count as inside.
    return local.x >= r.XMin() && local.x <= r.XMax() && local.y >= r.YMin() && local.y <= r.YMax();
}

glm::vec2 RectTransform::ParentSize() const {
    if (auto* parent = dynamic_cast<const RectTransform*>(Parent())) return parent->GetRect().Size();
    return {0.0f, 0.0f};
}

glm::vec2 RectTransform::ReferencePoint() const {
    auto* parent = dynamic_cast<const RectTransform*>(Parent());
    if (!parent) return {0.0f, 0.0f};
    const engine::Rect p = parent->GetRect();
    // Anchors 0.2 and 0.8 with pivot 0.5 mix to 0.5, the middle of the parent.
    const glm::vec2 anchor = anchorMin_ + (anchorMax_ - anchorMin_) * pivot_;
    return p.Position() + p.Size() * anchor;
}

}  // namespace platform::ui
